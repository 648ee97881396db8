/*
 * Shows the file system's folders in a tree and returns the one picked. The tree's current index
 * is the single source of the selection: SelectedPath reads it, and each change of it runs
 * ShowSelection, which updates the label and the New button. New leads from AskForNewFolderName to
 * CreateFolder, which makes the folder on disk and then moves the current index to it. Only OK
 * copies the selection into fDirectory.
 */
#include "widgets/dialogs/SelectDirectoryDialog.h"

#include "widgets/dialogs/ErrorMessage.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmSelectDirectory::TfrmSelectDirectory(QWidget* parent)
    : QDialog(parent), fModel(new QFileSystemModel(this)), tvDirectories(new QTreeView(this)),
      lbSelected(new QLabel(this)), btnNew(new QPushButton(QStringLiteral("&New"), this))
{
    setObjectName(QStringLiteral("frmSelectDirectory"));
    setWindowTitle(QStringLiteral("Select Directory"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    fModel->setFilter(QDir::AllDirs | QDir::Drives | QDir::NoDotAndDotDot | QDir::Hidden);
    fModel->setReadOnly(false);
    // The tree shows the folders as they were when listed; a new one of ours is added when it is made.
    fModel->setOption(QFileSystemModel::DontWatchForChanges);
    // The empty root keeps the tree at the top of the file system, where Windows lists its drives.
    fModel->setRootPath(QString());
    tvDirectories->setObjectName(QStringLiteral("tvDirectories"));
    tvDirectories->setModel(fModel);
    // Column 0 is the name; the others, such as size and date, would only take up room.
    for (int column = 1; column < fModel->columnCount(); ++column) {
        tvDirectories->hideColumn(column);
    }
    tvDirectories->header()->hide();
    tvDirectories->setRootIsDecorated(true);
    tvDirectories->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection model exists only once setModel has run, and setModel replaces it, so this
    // connection has to come after that call.
    connect(tvDirectories->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TfrmSelectDirectory::ShowSelection);

    lbSelected->setObjectName(QStringLiteral("lbSelected"));
    lbSelected->setTextInteractionFlags(Qt::TextSelectableByMouse);
    btnNew->setObjectName(QStringLiteral("btnNew"));
    btnNew->setEnabled(false); // there is no folder to create it in yet
    // Push buttons in a dialog are auto-default, so Return could otherwise press New instead of
    // OK.
    btnNew->setAutoDefault(false);
    connect(btnNew, &QPushButton::clicked, this, &TfrmSelectDirectory::AskForNewFolderName);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(btnNew, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Stored before accept, so whoever reacts to the dialog's end already finds it. OK is not
        // tied to a selection: without one, Directory stays empty and the dialog is still
        // accepted.
        fDirectory = SelectedPath();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &TfrmSelectDirectory::reject);

    auto* selectedRow = new QHBoxLayout;
    selectedRow->addWidget(new QLabel(QStringLiteral("Selected directory:"), this));
    selectedRow->addWidget(lbSelected, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(selectedRow);
    layout->addWidget(tvDirectories, 1);
    layout->addWidget(buttons);
    resize(480, 520);
}

QString TfrmSelectDirectory::SelectedPath() const
{
    const QModelIndex current = tvDirectories->currentIndex();
    // The model uses forward slashes; on Windows "C:/Servers/EU" is returned as "C:\Servers\EU".
    return current.isValid() ? QDir::toNativeSeparators(fModel->filePath(current)) : QString();
}

void TfrmSelectDirectory::SelectPath(const QString& path)
{
    // A path the model cannot find gives an invalid index, and the present selection then stays.
    // Otherwise setCurrentIndex updates the label and the New button through ShowSelection.
    const QModelIndex index = fModel->index(QDir::fromNativeSeparators(path));
    if (index.isValid()) {
        tvDirectories->setCurrentIndex(index);
        tvDirectories->scrollTo(index);
    }
}

void TfrmSelectDirectory::ShowSelection()
{
    const QString path = SelectedPath();
    lbSelected->setText(path);
    btnNew->setEnabled(!path.isEmpty());
}

void TfrmSelectDirectory::AskForNewFolderName()
{
    if (SelectedPath().isEmpty()) {
        return;
    }
    auto* input = new QInputDialog(this);
    input->setAttribute(Qt::WA_DeleteOnClose);
    input->setWindowTitle(QStringLiteral("Create new directory"));
    input->setLabelText(QStringLiteral("Directory"));
    input->setTextValue(QStringLiteral("New server"));
    // textValueSelected comes only when the input is confirmed, so Cancel creates nothing. open
    // returns at once, and the work goes on in CreateFolder.
    connect(input, &QInputDialog::textValueSelected, this, &TfrmSelectDirectory::CreateFolder);
    input->open();
}

void TfrmSelectDirectory::CreateFolder(const QString& name)
{
    // Read again because the name arrives some time after New was clicked. This is the model's own
    // form of the path, with forward slashes, as QDir expects.
    const QString parentPath = fModel->filePath(tvDirectories->currentIndex());
    if (parentPath.isEmpty()) {
        return;
    }
    // This has to come before mkpath, which also reports success for a folder that already exists.
    if (HasChildFolder(parentPath, name)) {
        ShowErrorMessage(this, kDuplicateMessage);
        return;
    }
    const QString path = QDir(parentPath).filePath(name);
    // An empty name would make path the parent itself, and mkpath would succeed without creating
    // anything.
    if (name.trimmed().isEmpty() || !QDir().mkpath(path)) {
        ShowErrorMessage(this, kCreateFailedMessage);
        return;
    }
    // The model creates the nodes of a path that exists now, so the new folder can be selected at once.
    const QModelIndex created = fModel->index(QDir::cleanPath(path));
    // The current index is still the parent here; after setCurrentIndex below it would be the new
    // folder.
    tvDirectories->expand(tvDirectories->currentIndex());
    if (created.isValid()) {
        tvDirectories->setCurrentIndex(created);
        tvDirectories->scrollTo(created);
    }
    tvDirectories->setFocus();
}

bool TfrmSelectDirectory::HasChildFolder(const QString& parentPath, const QString& name) const
{
    // The folders of the tree and of the disk are the same; the disk also knows those not shown yet.
    const QStringList children =
        QDir(parentPath).entryList(QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot);
    // Upper and lower case count as equal on each platform: "new server" is refused beside "New
    // Server" even where the file system would allow both.
    return std::any_of(children.cbegin(), children.cend(),
                       [upper = name.toUpper()](const QString& child) { return child.toUpper() == upper; });
}
