#pragma once
// Feedback (S30010, title "意见反馈"): an opinion of at most 200 characters,
// a contact e-mail address (required), a mobile number and up to 9 pictures
// from the camera or the album. Each picture is made ready off the main
// thread and uploaded on its own as soon as it is picked; the feedback then
// carries the addresses of the uploaded pictures. Works signed in or not.

#include "app/PMViewController.h"

#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <QPointer>
#include <QStringList>

class FeedBackViewController : public app::PMViewController,
                               public kit::TextViewDelegate,
                               public kit::TextFieldDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 9;
    static QString prompt() { return QStringLiteral("请输入您的宝贵意见"); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    kit::TextView* opinionTextView() const { return m_opinion; }
    kit::TextField* emailField() const { return m_email; }
    kit::TextField* mobileField() const { return m_mobile; }
    kit::Button* submitButton() const { return m_submit; }
    // The uploaded pictures' addresses, in the order their uploads finished.
    QStringList imagePatchArr() const { return m_paths; }
    int pendingUploads() const { return m_pending; }
    // The grid's items: the pictures, then the add item while fewer than 9.
    QList<kit::Button*> gridItems() const { return m_items; }
    // The preview layer, while shown (not while it fades out).
    kit::View* preview() const { return m_preview; }
    // The layer fading out after a close, until it goes.
    kit::View* fadingPreview() const { return m_fadingPreview; }

    void addItemTapped();
    void takePhoto();
    void pickFromAlbum();
    void showPreview(int index);
    void deletePicture(int index);
    void submit();

    // kit::TextViewDelegate
    void textViewDidBeginEditing(kit::TextView*) override;
    void textViewDidEndEditing(kit::TextView*) override;
    bool textViewShouldChange(kit::TextView*, const kit::TextRange& range, const QString& replacement) override;
    // kit::TextFieldDelegate
    bool textFieldShouldChange(kit::TextField*, const kit::TextRange& range, const QString& replacement) override;
    bool textFieldShouldReturn(kit::TextField*) override;

protected:
    void resetForNewVisit() override;
    void visitDidEnd() override;

private:
    void resetForm();
    void showPrompt();
    void reloadGrid();
    // Closes the preview with its fade; dropPreview() removes it at once.
    void closePreview();
    void dropPreview();
    // Pictures held, uploads under way, and the free places left.
    int taken() const { return int(m_pictures.size()) + m_pending; }
    void prepareFiles(const QStringList& paths);
    void prepareCameraImage(const kit::Image& image);
    void upload(const QByteArray& png, const QImage& thumbnail, const QImage& picture);

    QPointer<kit::TextView> m_opinion;
    QPointer<kit::TextField> m_email;
    QPointer<kit::TextField> m_mobile;
    QPointer<kit::Button> m_submit;
    QPointer<kit::View> m_gridPanel;
    QPointer<kit::View> m_preview;
    QPointer<kit::View> m_fadingPreview;
    QList<kit::Button*> m_items;
    QStringList m_paths;
    QList<kit::Image> m_pictures;       // the grid's thumbnails
    QList<kit::Image> m_fullPictures;   // the pictures sent, which the preview shows
    bool m_showingPrompt = true;
    int m_pending = 0;
    // Bumped by every reset: replies of uploads started before it are dropped.
    quint64 m_generation = 0;
};
