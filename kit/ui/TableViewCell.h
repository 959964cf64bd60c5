#pragma once
// A table row: the platform's styles (default, value-1, value-2, subtitle)
// with a text label, a detail label and an image view in a content view, an
// accessory at the right, and a selection look. Subclasses add subviews to
// the cell or its content view and override the state hooks; a reused cell
// keeps what it built.

#include "ImageView.h"
#include "Label.h"
#include "View.h"

namespace kit {

class TableView;

class TableViewCell : public View {
    Q_OBJECT
public:
    enum class Style { Default, Value1, Value2, Subtitle };
    enum class AccessoryType { None, DisclosureIndicator, Checkmark, DetailDisclosureButton };
    enum class SelectionStyle { None, Blue, Gray, Default };

    explicit TableViewCell(Style style = Style::Default, const QString& reuseIdentifier = {},
                           QWidget* parent = nullptr);
    ~TableViewCell() override;

    Style style() const { return m_style; }
    QString reuseIdentifier() const { return m_reuseIdentifier; }

    View* contentView() const { return m_contentView; }
    Label* textLabel() const { return m_textLabel; }
    // Hidden in the default style.
    Label* detailTextLabel() const { return m_detailLabel; }
    ImageView* imageView() const { return m_imageView; }

    AccessoryType accessoryType() const { return m_accessory; }
    void setAccessoryType(AccessoryType type);
    // The content view's width in a cell `cellWidth` wide with a standard
    // accessory of `type` (rows measured before their cell exists).
    static double contentViewWidth(double cellWidth, AccessoryType type);
    // A view in place of the accessory (owned by the cell).
    QWidget* accessoryView() const { return m_accessoryView; }
    void setAccessoryView(QWidget* view);

    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    // Shown under the content while selected or highlighted (owned).
    QWidget* selectedBackgroundView() const { return m_selectedBackground; }
    void setSelectedBackgroundView(QWidget* view);
    // Shown under the content always (owned).
    QWidget* backgroundView() const { return m_backgroundView; }
    void setBackgroundView(QWidget* view);

    // Left inset of the separator under the cell.
    double separatorInset() const { return m_separatorInset; }
    void setSeparatorInset(double left);

    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected, bool animated = false);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted, bool animated = false);

    // Called before the table hands the cell out again.
    virtual void prepareForReuse();

    // Places the labels, image and accessory; subclasses call it first.
    void layoutSubviews() override;

    TableView* tableView() const { return m_table; }
    // The press turned into a scroll: no selection follows.
    Q_INVOKABLE void cancelTouch();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    friend class TableView;
    void updateSelectionLook();
    void setSeparatorShown(bool shown, const QColor& color);

    Style m_style;
    QString m_reuseIdentifier;
    View* m_contentView;
    Label* m_textLabel;
    Label* m_detailLabel;
    ImageView* m_imageView;
    View* m_separator;
    AccessoryType m_accessory = AccessoryType::None;
    QWidget* m_accessoryView = nullptr;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QWidget* m_selectedBackground = nullptr;
    QWidget* m_backgroundView = nullptr;
    View* m_defaultSelectedBackground;
    double m_separatorInset = 15;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_pressed = false;
    TableView* m_table = nullptr;
};

} // namespace kit
