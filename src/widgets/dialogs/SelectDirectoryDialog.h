#pragma once

#include <QDialog>

class QFileSystemModel;
class QLabel;
class QModelIndex;
class QPushButton;
class QTreeView;

// Chooses a folder from a tree of the file system; "New" creates one inside the selected folder. The
// result is Directory: the chosen folder after OK, empty otherwise. The caller frees the window.
class TfrmSelectDirectory final : public QDialog
{
public:
    explicit TfrmSelectDirectory(QWidget* parent = nullptr);

    const QString& Directory() const { return fDirectory; }
    // The folder selected in the tree, empty when none.
    QString SelectedPath() const;
    void SelectPath(const QString& path);

    QTreeView* Tree() const { return tvDirectories; }
    QPushButton* NewButton() const { return btnNew; }

    static inline const QString kDuplicateMessage =
        QStringLiteral("There is already a directory with this name!");
    static inline const QString kCreateFailedMessage = QStringLiteral("Can't create the directory!");

private:
    void ShowSelection();
    void AskForNewFolderName();
    void CreateFolder(const QString& name);
    bool HasChildFolder(const QString& parentPath, const QString& name) const;

    QFileSystemModel* fModel;
    QTreeView* tvDirectories;
    QLabel* lbSelected;
    QPushButton* btnNew;
    QString fDirectory;
};
