/*
 * Loads a text file into a read-only viewer and keeps the window's placement through
 * TWindowPositionKeeper. The constructor reads the file but only notes a failure in fFileMissing;
 * the first showEvent reports it and starts tmrClose, which closes the window. Since closing also
 * deletes the window, it must be created on the heap, as Open does, and the pointer Open returns
 * is good only until then.
 */
#include "widgets/dialogs/OpenTextFileDialog.h"

#include "core/SystemCodePage.h"
#include "settings/PendrelConfigFile.h"
#include "widgets/WidgetFunctions.h"
#include "widgets/WindowPositionKeeper.h"
#include "widgets/dialogs/ErrorMessage.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Unicode when the file starts with a byte-order mark, the system's code page otherwise.
QString DecodedText(const QByteArray& bytes)
{
    // encodingForData looks only for a byte-order mark here, so a UTF-8 file without one is read
    // in the system's code page.
    if (const std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*encoding);
        return decoder.decode(bytes);
    }
    return SystemCodePage::decode(bytes);
}

} // namespace

TfrmOpenTextFile::TfrmOpenTextFile(const QString& dataFolder, const QString& title, const QString& fileName,
                                   QWidget* parent)
    : QDialog(parent), fFileName(fileName), memText(new QPlainTextEdit(this)), tmrClose(new QTimer(this))
{
    setObjectName(QStringLiteral("frmOpenTextFile"));
    setWindowTitle(title);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);

    memText->setObjectName(QStringLiteral("memText"));
    memText->setReadOnly(true);
    memText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Long lines keep their layout and scroll sideways instead of being wrapped.
    memText->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* close = new QPushButton(QStringLiteral("&Close this window"), this);
    connect(close, &QPushButton::clicked, this, &TfrmOpenTextFile::close);
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    tmrClose->setSingleShot(true);
    tmrClose->setInterval(kCloseDelayMs);
    connect(tmrClose, &QTimer::timeout, this, &TfrmOpenTextFile::close);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memText, 1);
    layout->addLayout(buttons);
    resize(720, 540);

    fFileMissing = !LoadFile();
    // Created after resize, so the window already has its default size of 720 by 540 when the
    // keeper receives it.
    fPosition = std::make_unique<TWindowPositionKeeper>(
        QDir(dataFolder).filePath(TPendrelConfigFile::kFileName), this);
    ApplyFallbackFont(this);
}

// Defined here because the header only declares TWindowPositionKeeper, and unique_ptr needs the
// complete type to delete it.
TfrmOpenTextFile::~TfrmOpenTextFile() = default;

TfrmOpenTextFile* TfrmOpenTextFile::Open(const QString& dataFolder, const QString& title,
                                         const QString& fileName, QWidget* parent)
{
    auto* viewer = new TfrmOpenTextFile(dataFolder, title, fileName, parent);
    viewer->show();
    return viewer;
}

bool TfrmOpenTextFile::LoadFile()
{
    QFile file(fFileName);
    // A file that exists but cannot be opened counts as missing. An empty file does not: it loads
    // as empty text and the window stays.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        return false;
    }
    memText->setPlainText(DecodedText(file.readAll()));
    return true;
}

void TfrmOpenTextFile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (fFileMissing && !tmrClose->isActive()) {
        // Cleared before the message opens, so a later show event, such as after hiding and
        // showing again, neither repeats it nor restarts the timer.
        fFileMissing = false;
        // The message outlives this window, which goes by itself right after it was shown.
        ShowErrorMessage(parentWidget(), QStringLiteral("Could not open the file \"%1\"!").arg(fFileName));
        // The close waits kCloseDelayMs, 100 ms, so that the window is not closed and deleted from
        // within its own show event.
        tmrClose->start();
    }
}
