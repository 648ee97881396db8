#pragma once

#include <QDialog>

#include <memory>

class QPlainTextEdit;
class QTimer;
class TWindowPositionKeeper;

// A window showing a text file: the help texts and licences beside the program. It does not block the
// program and several can be open; all of them share one stored placement in the settings file, the
// one freed last leaving its own. It frees itself when closed, and closes by itself when the file is
// missing, after saying so.
class TfrmOpenTextFile final : public QDialog
{
public:
    // dataFolder: where the settings file keeps the placement. The title replaces the caption.
    TfrmOpenTextFile(const QString& dataFolder, const QString& title, const QString& fileName,
                     QWidget* parent = nullptr);
    ~TfrmOpenTextFile() override;

    // Creates and shows one.
    static TfrmOpenTextFile* Open(const QString& dataFolder, const QString& title, const QString& fileName,
                                  QWidget* parent = nullptr);

    QPlainTextEdit* Memo() const { return memText; }
    QTimer* CloseTimer() const { return tmrClose; }

    static constexpr int kCloseDelayMs = 100;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool LoadFile();

    QString fFileName;
    QPlainTextEdit* memText;
    QTimer* tmrClose;
    bool fFileMissing = false;
    std::unique_ptr<TWindowPositionKeeper> fPosition;
};
