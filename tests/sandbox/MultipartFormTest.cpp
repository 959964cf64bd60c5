/*
 * Feeds hand-built bodies to MultipartForm::parse(): one well-formed form whose parts are then
 * looked up by name, and a table of malformed ones that must yield no form and an error text.
 */
#include "sandbox/MultipartForm.h"

#include <gtest/gtest.h>

using sandbox::MultipartForm;

// The explicit length keeps the bytes from the NUL on, where a plain string literal would be cut
// off.
TEST(MultipartForm, ReadsFilePartsAndFields) {
    // Binary data holding CR LF, a look-alike boundary and NUL stays whole.
    const QByteArray png("\x89PNG\r\n\x1a\n\r\n--not-a-boundary\r\n\0tail", 30);
    // Ends in "==", and "=" is not allowed in an unquoted parameter value, so the header below
    // puts the boundary in quotes.
    const QByteArray boundary = "boundary_.oOo._MTc2NjAzNzQ0MA==";
    QByteArray body;
    body += "preamble to skip\r\n"
            "--" + boundary + "\r\n"
            "Content-Type: image/png\r\n"
            "Content-Disposition: form-data; name=\"upload\"; filename=\"20260302090000.png\"\r\n\r\n"
            + png + "\r\n"
            "--" + boundary + "\r\n"
            "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
            "备注\r\n"
            "--" + boundary + "--\r\n";

    QString error;
    const auto form = MultipartForm::parse("multipart/form-data; boundary=\"" + boundary + "\"", body, &error);
    ASSERT_TRUE(form) << error.toStdString();
    ASSERT_EQ(form->parts().size(), 2);
    const auto* upload = form->part(QStringLiteral("upload"));
    ASSERT_NE(upload, nullptr);
    EXPECT_EQ(upload->fileName, QStringLiteral("20260302090000.png"));
    EXPECT_TRUE(upload->hasFileName);
    EXPECT_EQ(upload->contentType, "image/png");
    EXPECT_EQ(upload->data, png);
    const auto* note = form->part(QStringLiteral("note"));
    ASSERT_NE(note, nullptr);
    // A part without a filename parameter is a plain field, which hasFileName tells apart from a
    // file.
    EXPECT_FALSE(note->hasFileName);
    EXPECT_EQ(QString::fromUtf8(note->data), QStringLiteral("备注"));
}

TEST(MultipartForm, RefusesBrokenForms) {
    const QByteArray type = "multipart/form-data; boundary=XyZ";
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray body;
    } cases[] = {
        {"no boundary parameter", "multipart/form-data", "--XyZ\r\n\r\nx\r\n--XyZ--"},
        {"boundary missing from body", type, "just text"},
        {"never closed", type, "--XyZ\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\nvalue"},
        {"header line without colon", type, "--XyZ\r\nbroken header\r\n\r\nx\r\n--XyZ--"},
        {"junk after boundary", type, "--XyZjunk\r\n\r\nx\r\n--XyZ--"},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check that
        // this refusal gave a reason.
        QString error;
        EXPECT_FALSE(MultipartForm::parse(c.contentType, c.body, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
