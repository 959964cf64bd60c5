/*
 * Ties the triage view controllers to string names in the registry it is given. Each name is the
 * class name without its namespace and has to match the page list's spelling exactly, so renaming
 * a class must not change its string here alone.
 */
#include "TriageScreens.h"

#include "BodyPartViewController.h"
#include "IntelligentTriageViewController.h"
#include "SelfTestHTMLViewController.h"
#include "SelfTestResultViewController.h"
#include "SelfTestViewController.h"

#include "kit/ui/ViewControllerRegistry.h"

void registerTriageScreens(kit::ViewControllerRegistry& registry) {
    registry.registerClass<triage::IntelligentTriageViewController>(QStringLiteral("IntelligentTriageViewController"));
    registry.registerClass<triage::BodyPartViewController>(QStringLiteral("BodyPartViewController"));
    registry.registerClass<triage::SelfTestViewController>(QStringLiteral("SelfTestViewController"));
    registry.registerClass<triage::SelfTestResultViewController>(QStringLiteral("SelfTestResultViewController"));
    registry.registerClass<triage::SelfTestHTMLViewController>(QStringLiteral("SelfTestHTMLViewController"));
}
