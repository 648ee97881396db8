/*
 * Small helpers for fonts, folder choice and list selection that accept a null window or list and
 * answer with a neutral result.
 */
#include "WidgetFunctions.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QListWidget>

using namespace Qt::Literals::StringLiterals;

namespace {

bool calibriInstalled()
{
    // The lambda runs on the first call only; later calls reuse its answer.
    static const bool installed = [] {
        const QStringList families = QFontDatabase::families();
        return std::any_of(families.cbegin(), families.cend(),
                           [](const QString& family) { return family.toUpper() == u"CALIBRI"_s; });
    }();
    return installed;
}

} // namespace

void ApplyFallbackFont(QWidget* window)
{
    if (!window || calibriInstalled()) {
        return;
    }
    QFont font = window->font();
    font.setFamily(u"Tahoma"_s);
    window->setFont(font);
    // The search covers all levels below the window. Each child is set directly, since one with a
    // family of its own would not inherit the window's.
    for (QWidget* child : window->findChildren<QWidget*>()) {
        QFont childFont = child->font();
        childFont.setFamily(u"Tahoma"_s);
        child->setFont(childFont);
    }
}

bool BrowseForFolder(QWidget* parent, const QString& title, QString& folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, folder);
    // An empty path means the user cancelled; the caller's folder then stays as it was.
    if (chosen.isEmpty()) {
        return false;
    }
    folder = chosen;
    return true;
}

int SelectedCount(const QListWidget* list) { return list ? static_cast<int>(list->selectedItems().size()) : 0; }

int FirstSelected(const QListWidget* list)
{
    if (!list) {
        return -1;
    }
    // Goes by row order, not by the order of selecting: with rows 5 and 2 selected the result is
    // 2.
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected()) {
            return row;
        }
    }
    return -1;
}
