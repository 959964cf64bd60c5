#pragma once
// A tab's item: title, tag, images and the title's colour and font per
// state (normal, selected).

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QString>

namespace kit {

class TabBarItem : public QObject {
    Q_OBJECT
public:
    TabBarItem(const QString& title = {}, const QImage& image = {}, int tag = 0, QObject* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; emit changed(); }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image) { m_image = image; emit changed(); }
    QImage selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const QImage& image) { m_selectedImage = image; emit changed(); }

    // Title colour and font for the normal or the selected state; the selected
    // state without its own uses the normal one's.
    void setTitleTextAttributes(const QColor& color, const QFont& font, bool selected);
    QColor titleColor(bool selected) const;
    QFont titleFont(bool selected) const;

signals:
    void changed();

private:
    QString m_title;
    QImage m_image;
    QImage m_selectedImage;
    int m_tag = 0;
    QColor m_normalColor;
    QFont m_normalFont;
    QColor m_selectedColor;
    QFont m_selectedFont;
    bool m_hasNormal = false;
    bool m_hasSelected = false;
};

} // namespace kit
