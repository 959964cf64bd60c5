#pragma once
// The department strip's segments: each as wide as its title in the 13-point
// font plus 19, 30 high, titles in RGB(0,177,165), grey while pressed.

#include "kit/ui/SegmentedControl.h"

class CustomSegmentControl : public kit::SegmentedControl {
    Q_OBJECT
public:
    explicit CustomSegmentControl(const QStringList& items, QWidget* parent = nullptr);

    static double segmentWidth(const QString& title);
};
