/*
 * Runs a feedback form whose pictures are uploaded while the user is still typing. A picked file
 * or photo is prepared on a background queue, handed back to the main queue, sent by upload(), and
 * enters the grid only when its reply gives an address; submit() then sends the text with the
 * addresses gathered so far and refuses while m_pending is above zero. m_paths, m_pictures and
 * m_fullPictures run in step, one index meaning the same picture in each. Every reset bumps
 * m_generation, and preparation or upload callbacks that carry an older number return before
 * touching the counter or the lists.
 */
#include "FeedBackViewController.h"

#include "AccountForm.h"
#include "FeedbackPicture.h"
#include "FeedbackTask.h"

#include "net/CommonUpload.h"
#include "net/DataTools.h"
#include "net/UploadImageTask.h"
#include "session/UserCenter.h"
#include "ui/MixProgressHUD.h"
#include "ui/Theme.h"
#include "ui/VTAlertView.h"
#include "util/StrUtils.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Value.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/ImagePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TapGestureRecognizer.h"

#include <QRegularExpression>
#include <memory>

namespace {

constexpr double kPanelWidth = 300;
constexpr double kGap = 5;
// Five cells and the six gaps around them fill a row: 6 * 5 = 30 of the 300 go to gaps, which
// leaves 54 a cell.
const double kCell = (kPanelWidth - 30) / 5;

QString profileMobile() {
    const auto profile = session::UserCenter::shareCenter().profile();
    return profile ? profile->mobile : QString();
}

void limitReached(const app::PMViewController& screen) {
    screen.showErrorLater(QStringLiteral("最多只能上传9张图片"), 0.5);
}

} // namespace

void FeedBackViewController::viewDidLoad() {
    app::PMViewController::viewDidLoad();
    account::setUpFormScreen(this, QStringLiteral("意见反馈"));
    m_submit = new kit::Button(QRectF(0, 0, 44, 30));
    m_submit->setTitle(QStringLiteral("提交"));
    m_submit->setTitleColor(Qt::white);
    m_submit->setTitleFont(kit::systemFont(15));
    m_submit->addAction(kit::ControlEvent::TouchUpInside, [this] { submit(); });
    setRightBarButton(m_submit);

    const double top = ui::theme::kTopBarHeight + 10;
    m_opinion = new kit::TextView(QRectF(10, top, kPanelWidth, 110));
    view()->addSubview(m_opinion);
    m_opinion->setBackgroundColor(Qt::white);
    m_opinion->setBorderWidth(1);
    m_opinion->setBorderColor(ui::theme::fieldPanelBorder());
    m_opinion->setCornerRadius(5);
    m_opinion->setFont(ui::theme::bodyFont());
    m_opinion->setDelegate(this);
    m_email = account::makeField(view(), QRectF(10, top + 120, kPanelWidth, 40), QStringLiteral("联系邮箱（必填）"), false,
                                 kit::KeyboardType::Email);
    m_email->setDelegate(this);
    m_mobile = account::makeField(view(), QRectF(10, top + 170, kPanelWidth, 40), QStringLiteral("手机号码"), false,
                                  kit::KeyboardType::NumberPad);
    m_mobile->setDelegate(this);
    auto* caption = account::makeHint(view(), QRectF(12, top + 218, kPanelWidth, 20), QStringLiteral("上传图片（最多9张）"));
    caption->setNumberOfLines(1);
    // Two rows of cells and three gaps, 2 * 54 + 3 * 5 = 123 high. That is enough because
    // reloadGrid() makes at most nine items, five to a row.
    m_gridPanel = new kit::View(QRectF(10, top + 242, kPanelWidth, 2 * kCell + 3 * kGap));
    m_gridPanel->setBackgroundColor(Qt::white);
    view()->addSubview(m_gridPanel);
    showPrompt();
    reloadGrid();
}

void FeedBackViewController::viewWillAppear(bool animated) {
    app::PMViewController::viewWillAppear(animated);
    // Only the length is looked at: any 11-character entry stays, while an empty or partial one is
    // replaced by the profile's number.
    if (m_mobile->text().size() != 11) m_mobile->setText(profileMobile());
    reloadGrid();
}

void FeedBackViewController::viewWillDisappear(bool animated) {
    app::PMViewController::viewWillDisappear(animated);
    // The pickers here show over the page without leaving it, so leaving
    // the page always ends the form.
    resetForm();
}

void FeedBackViewController::resetForNewVisit() { resetForm(); }

// Drops the preview and disowns the work under way without touching the form's fields, which
// resetForm() takes care of. Bumping m_generation goes with zeroing m_pending: a late callback
// would otherwise subtract from a count that had already been cleared.
void FeedBackViewController::visitDidEnd() {
    dropPreview();
    ++m_generation;
    m_pending = 0;
}

void FeedBackViewController::resetForm() {
    ++m_generation;
    m_pending = 0;
    m_mobile->resignFirstResponder();
    m_mobile->setText(profileMobile());
    m_email->resignFirstResponder();
    m_email->setText(QString());
    m_opinion->resignFirstResponder();
    showPrompt();
    m_paths.clear();
    m_pictures.clear();
    m_fullPictures.clear();
    dropPreview();
    reloadGrid();
}

// The prompt is ordinary text in the view, so m_showingPrompt tells it from the user's words:
// textViewDidBeginEditing() clears both, and submit() reads the opinion as empty while the flag is
// set.
void FeedBackViewController::showPrompt() {
    m_showingPrompt = true;
    m_opinion->setText(prompt());
    m_opinion->setTextColor(ui::theme::lightGrey());
}

// ---- typing ----

void FeedBackViewController::textViewDidBeginEditing(kit::TextView* textView) {
    if (!m_showingPrompt) return;
    m_showingPrompt = false;
    textView->setText(QString());
    textView->setTextColor(ui::theme::textDark());
}

void FeedBackViewController::textViewDidEndEditing(kit::TextView* textView) {
    if (textView->text().isEmpty()) showPrompt();
}

// Judges the length the text would have after the edit, in UTF-16 units, so many an emoji counts
// as two. With 198 units, replacing 5 by 7 gives 200 and passes; replacing 5 by 8 gives 201 and
// the whole edit is refused. Deletions pass without a count.
bool FeedBackViewController::textViewShouldChange(kit::TextView* textView, const kit::TextRange& range, const QString& replacement) {
    if (replacement.isEmpty()) return true;
    return textView->text().size() - range.length + replacement.size() <= 200;
}

bool FeedBackViewController::textFieldShouldChange(kit::TextField* field, const kit::TextRange& range, const QString& replacement) {
    if (replacement.isEmpty()) return true;
    return field->text().size() - range.length + replacement.size() <= 50;
}

bool FeedBackViewController::textFieldShouldReturn(kit::TextField*) {
    m_opinion->becomeFirstResponder();
    return true;
}

// ---- the grid ----

void FeedBackViewController::reloadGrid() {
    if (!m_gridPanel) return;
    // All items are rebuilt rather than patched, since each picture's button captures its index
    // and a deletion shifts the ones behind it.
    qDeleteAll(m_items);
    m_items.clear();
    // The add item takes the place after the last picture: 0 pictures give 1 item, 8 give 9, and 9
    // give 9 with no add item.
    const int count = int(m_pictures.size()) + (m_pictures.size() < kMaxPictures ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const QRectF frame(kGap + (kCell + kGap) * (i % 5), kGap + (kCell + kGap) * (i / 5), kCell, kCell);
        auto* item = new kit::Button(frame, m_gridPanel);
        item->setTag(i);
        if (i < m_pictures.size()) {
            auto* image = new kit::ImageView(QRectF(0, 0, kCell, kCell), item);
            image->setContentMode(kit::ContentMode::AspectFill);
            image->setClipsToBounds(true);
            image->setImage(m_pictures[i]);
            image->setAttribute(Qt::WA_TransparentForMouseEvents);
            item->setObjectName(QStringLiteral("feedbackPicture"));
            item->addAction(kit::ControlEvent::TouchUpInside, [this, i] { showPreview(i); });
        } else {
            item->setObjectName(QStringLiteral("feedbackAddPicture"));
            item->setImage(kit::Image::named(QStringLiteral("con_submit.svg")));
            item->addAction(kit::ControlEvent::TouchUpInside, [this] { addItemTapped(); });
        }
        item->show();
        m_items << item;
    }
}

void FeedBackViewController::addItemTapped() {
    endEditing();
    auto* sheet = new kit::ActionSheet(QStringLiteral("请选择照片"), {QStringLiteral("拍照"), QStringLiteral("手机相册")},
                                       QStringLiteral("取消"));
    sheet->onClicked = visit().guard([this](kit::ActionSheet*, int index) {
        if (index == 0) takePhoto();
        else if (index == 1) pickFromAlbum();
    });
    sheet->show(view());
}

void FeedBackViewController::takePhoto() {
    // Uploads under way count: the camera cannot pass the limit either.
    if (taken() >= kMaxPictures) {
        limitReached(*this);
        return;
    }
    auto capture = visit().guard([this] {
        kit::ImagePicker::takePhoto(visit().guard([this](const kit::Image& original) {
            if (!original.isNull()) prepareCameraImage(original);
        }));
    });
    switch (kit::ImagePicker::cameraAuthorization()) {
    case kit::CameraAuthorization::Restricted:
    case kit::CameraAuthorization::Denied:
        ui::VTAlertView::showAlertWithTitle(QStringLiteral("无法拍照"),
                                            QStringLiteral("请在iPhone的’设置-隐私-相机’选项中,允许访问你的相机"),
                                            QStringLiteral("关闭"), QString(), {}, {});
        return;
    case kit::CameraAuthorization::NotDetermined:
        kit::ImagePicker::requestCameraAccess(visit().guard([capture](bool granted) mutable {
            if (granted) capture();
        }));
        return;
    case kit::CameraAuthorization::Authorized: capture(); return;
    }
}

void FeedBackViewController::pickFromAlbum() {
    const int room = kMaxPictures - taken();
    if (room <= 0) {
        limitReached(*this);
        return;
    }
    const QStringList paths = kit::ImagePicker::chooseFromAlbum(view(), room);
    if (paths.isEmpty()) return;
    // The count is read afresh after the chooser. A choice that goes past nine is refused whole,
    // not shortened: with 7 taken, 3 paths make 10 and none is prepared.
    if (taken() + paths.size() > kMaxPictures) {
        limitReached(*this);
        return;
    }
    prepareFiles(paths);
}

void FeedBackViewController::prepareFiles(const QStringList& paths) {
    // Counted at once, so the limit holds while the files are read.
    m_pending += int(paths.size());
    // A reset sets m_pending to 0 and changes m_generation. Without the number kept here, a batch
    // of 3 finishing after a reset would take the count to -3.
    const quint64 generation = m_generation;
    auto done = visit().guard([this, generation](const QList<account::FeedbackPicture>& pictures) {
        if (generation != m_generation) return;
        // The places pass from reading to uploading: the whole batch is taken off, then upload()
        // counts each good picture again. Three files with one unreadable go from 3 to 0 to 2,
        // which frees the place of the bad one. Only the first error is kept for the message.
        m_pending -= int(pictures.size());
        QString error;
        for (const account::FeedbackPicture& p : pictures) {
            if (!p.error.isEmpty()) {
                if (error.isEmpty()) error = p.error;
                continue;
            }
            upload(p.png, p.thumbnail, p.picture);
        }
        showErrorLater(error, 0.5);
    });
    // Reading and scaling run off the main thread on copies of the paths; the result goes back to
    // the main queue, because done() changes m_pending and the views.
    kit::DispatchQueue::global().async([paths, done]() mutable {
        QList<account::FeedbackPicture> pictures;
        for (const QString& path : paths) pictures << account::prepareFeedbackFile(path);
        kit::DispatchQueue::main().async([done, pictures]() mutable { done(pictures); });
    });
}

// The single-picture form of prepareFiles(): the photo holds its place from here, gives it up in
// done() and, if it is good, takes it again in upload().
void FeedBackViewController::prepareCameraImage(const kit::Image& image) {
    ++m_pending;
    const quint64 generation = m_generation;
    auto done = visit().guard([this, generation](const account::FeedbackPicture& picture) {
        if (generation != m_generation) return;
        --m_pending;
        if (!picture.error.isEmpty()) showErrorLater(picture.error, 0.5);
        else upload(picture.png, picture.thumbnail, picture.picture);
    });
    kit::DispatchQueue::global().async([image, done]() mutable {
        const account::FeedbackPicture picture = account::prepareFeedbackImage(image);
        kit::DispatchQueue::main().async([done, picture]() mutable { done(picture); });
    });
}

void FeedBackViewController::upload(const QByteArray& png, const QImage& thumbnail, const QImage& picture) {
    if (png.isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("获取图片失败"));
        return;
    }
    ++m_pending;
    ui::MixProgressHUD::show(QStringLiteral("正在上传中..."));
    const quint64 generation = m_generation;
    auto task = std::make_shared<net::UploadImageTask>();
    task->startTaskWithParams(
        {{QStringLiteral("upload"), png}},
        visit().guard([this, task, generation, thumbnail, picture](const net::ResultPtr& result, const QVariant& data) {
            // A reply from before a reset belongs to a form that is gone.
            if (generation != m_generation) return;
            // Taken off ahead of the checks below, so a failed upload frees its place too.
            --m_pending;
            ui::MixProgressHUD::dismiss();
            const QList<std::shared_ptr<net::CommonUpload>> files = net::DataTools::models<net::CommonUpload>(data);
            if (!account::succeeded(result) || !data.isValid()) {
                account::showFailureLater(*this, result, QStringLiteral("上传失败"), 0.5);
                return;
            }
            if (files.isEmpty()) return;
            const std::shared_ptr<net::CommonUpload>& file = files.first();
            if (file->fileHostUrl.isEmpty() || file->oriFileName.isEmpty()) {
                showErrorLater(QStringLiteral("图片上传失败,请稍后再试."), 0.5);
                return;
            }
            // The three lists grow together and only here, so an index means the same picture in
            // each. New entries go at the end, which keeps the index held by an open preview
            // valid.
            m_paths << file->fileHostUrl + file->filePath;
            m_pictures << kit::Image(thumbnail);
            m_fullPictures << kit::Image(picture);
            reloadGrid();
        }));
}

// ---- preview ----

void FeedBackViewController::showPreview(int index) {
    if (index < 0 || index >= m_pictures.size()) return;
    dropPreview();
    // The layer hangs on the window, not on the page's view, so it covers what lies outside that
    // view as well; that is why leaving the page has to remove it through dropPreview().
    QWidget* host = view()->window();
    auto* layer = new kit::View(QRectF(QPointF(0, 0), QSizeF(host->size())));
    layer->setParent(host);
    layer->setObjectName(QStringLiteral("feedbackPreview"));
    layer->setBackgroundColor(Qt::black);
    // The picture itself: the grid's small copy would be stretched and blurred.
    const kit::Image& shown = m_fullPictures[index];
    const QSizeF size = shown.size();
    const double width = host->width();
    // Fits the picture to the window's width and keeps its shape: 960 x 720 in a window 400 wide
    // is 300 high. A size with no width falls back to a square, which avoids dividing by zero.
    const double height = size.width() > 0 ? width * size.height() / size.width() : width;
    auto* image = new kit::ImageView(QRectF(0, (host->height() - height) / 2, width, height), layer);
    image->setContentMode(kit::ContentMode::AspectFit);
    image->setImage(shown);
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* remove = new kit::Button(QRectF((width - 100) / 2, host->height() - 70, 100, 36), layer);
    remove->setTitle(QStringLiteral("删 除"));
    remove->setTitleColor(Qt::white);
    remove->setBackgroundColor(ui::theme::accent());
    remove->setCornerRadius(5);
    remove->setBorderWidth(1);
    remove->setBorderColor(Qt::white);
    remove->setTag(index);
    // Taps act only on the preview shown, not on one fading out.
    remove->addAction(kit::ControlEvent::TouchUpInside, [this, layer, index] {
        if (layer == m_preview) deletePicture(index);
    });
    auto* close = new kit::TapGestureRecognizer(
        [this, layer](kit::GestureRecognizer&) {
            if (layer == m_preview) closePreview();
        },
        layer);
    close->attachTo(layer);
    layer->setAlpha(0);
    layer->show();
    layer->raise();
    m_preview = layer;
    kit::View::animate(0.3, [layer] { layer->setAlpha(1); });
}

void FeedBackViewController::closePreview() {
    if (!m_preview) return;
    // Fades out over 0.3 s, then goes.
    QPointer<kit::View> layer = m_preview;
    // From here taps on this layer are ignored, as they compare it with m_preview. m_fadingPreview
    // keeps hold of it so that dropPreview() can still remove it mid-fade, which is also why the
    // animation uses a QPointer and tests it.
    m_preview = nullptr;
    m_fadingPreview = layer;
    kit::View::animate(0.3, [layer] { if (layer) layer->setAlpha(0); }, [layer](bool) {
        if (!layer) return;
        layer->hide();
        layer->deleteLater();
    });
}

void FeedBackViewController::dropPreview() {
    // At once: the page is left or reset, nothing stays over the next one.
    if (m_preview) m_preview->deleteLater();
    if (m_fadingPreview) m_fadingPreview->deleteLater();
    m_preview = nullptr;
    m_fadingPreview = nullptr;
}

void FeedBackViewController::deletePicture(int index) {
    if (index < 0 || index >= m_pictures.size()) return;
    // All three lists lose the same index, or submit() would send the address of a picture the
    // user removed. reloadGrid() must follow: after removing 1 of 0 to 2, the former picture 2
    // answers to index 1.
    m_pictures.removeAt(index);
    m_fullPictures.removeAt(index);
    m_paths.removeAt(index);
    closePreview();
    reloadGrid();
}

// ---- submit ----

void FeedBackViewController::submit() {
    endEditing();
    const QString email = m_email->text();
    if (!util::StrUtils::checkEmail(email)) {
        ui::MixProgressHUD::showError(QStringLiteral("请正确输入邮箱，方便我们联系您"));
        return;
    }
    const QString typed = m_showingPrompt ? QString() : m_opinion->text();
    // Blanks removed only decide whether anything was written; the text
    // goes out as written, trimmed at both ends.
    QString stripped = typed;
    // Only the space character U+0020 is removed here, so line breaks alone would pass the
    // isEmpty() test on this copy; the trimmed() test catches them. " 好 的 " is sent as "好 的".
    stripped.remove(u' ');
    if (stripped.isEmpty() || stripped == prompt() || typed.trimmed().isEmpty()) {
        ui::MixProgressHUD::showError(QStringLiteral("请输入意见反馈"));
        return;
    }
    // An address is known only once its upload has replied, so sending now would leave out the
    // pictures still counted here.
    if (m_pending > 0) {
        ui::MixProgressHUD::showError(QStringLiteral("图片正在上传，请稍后提交"));
        return;
    }
    const QString mobile = m_mobile->text().trimmed();
    ui::MixProgressHUD::show(QStringLiteral("提交反馈中"));
    auto task = std::make_shared<FeedbackTask>();
    task->startTaskWithParams({{QStringLiteral("content"), typed.trimmed()},
                               {QStringLiteral("email"), email},
                               {QStringLiteral("mobile"), mobile},
                               {QStringLiteral("feedbackPic"), QVariant(m_paths)}},
                              busyUntilReply(m_submit, [this, task](const net::ResultPtr& result, const QVariant&) {
                                  ui::MixProgressHUD::dismiss();
                                  // A success clears the form before going back; on failure
                                  // nothing is reset, so text and pictures stay for another try.
                                  if (account::succeeded(result)) {
                                      resetForm();
                                      ui::MixProgressHUD::showSuccess(QStringLiteral("反馈成功"));
                                      gotoBackPage();
                                      return;
                                  }
                                  account::showFailure(result, QString());
                              }));
}
