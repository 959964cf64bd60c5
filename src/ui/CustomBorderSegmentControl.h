#pragma once
// A segmented control with the bordered look of older systems (major
// version 6 and below); on later systems it is the plain control.

#include "kit/ui/SegmentedControl.h"

namespace ui {

class CustomBorderSegmentControl : public kit::SegmentedControl {
    Q_OBJECT
public:
    explicit CustomBorderSegmentControl(const QStringList& items = {}, QWidget* parent = nullptr);
};

} // namespace ui
