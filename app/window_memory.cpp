/*
 * Watches the program's named dialogs and, as each one is shown or hidden, restores or saves its
 * geometry and grid column widths. The settings are grouped by the window's object name. They hold
 * one "geometry" value and one width per column under a "grid/column" key. prepared_ records, per
 * window, its size and column widths at its first showing, and drops the entry when the window is
 * destroyed. remember() writes nothing for a window that was never prepared. forgetAll() clears
 * the settings and puts every prepared window back to its recorded state.
 */
#include "window_memory.h"

#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QWidget>

namespace {

// The program's own windows: named dialogs, not the message boxes and file choosers of Qt.
bool remembers(QObject* watched)
{
    // qobject_cast gives null for widgets that are not dialogs, so plain windows are never
    // remembered; isWindow() leaves out dialogs embedded in another widget.
    auto* dialog = qobject_cast<QDialog*>(watched);
    return dialog && dialog->isWindow() && !dialog->objectName().isEmpty()
        && !dialog->objectName().startsWith(QLatin1String("qt_")) && !qobject_cast<QMessageBox*>(dialog)
        && !qobject_cast<QFileDialog*>(dialog);
}

QString columnKey(const QTableView* grid, int column)
{
    const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
    // For example, column 2 of grid "entries" titled "Часы" gives "entries/Часы", and an untitled
    // column 2 gives "entries/2". Two columns sharing a title share one key.
    return QStringLiteral("%1/%2").arg(grid->objectName(), title.isEmpty() ? QString::number(column) : title);
}

// The named grids of the window that have columns.
QList<QTableView*> gridsOf(QWidget* window)
{
    QList<QTableView*> out;
    for (QTableView* grid : window->findChildren<QTableView*>())
        if (!grid->objectName().isEmpty() && grid->model())
            out << grid;
    return out;
}

} // namespace

// The QSettings has this object as its parent, so it is deleted with it.
WindowMemory::WindowMemory(const QString& settingsFile, QObject* parent)
    : QObject(parent),
      settings_(settingsFile.isEmpty()
                    ? new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tabel"),
                                    QStringLiteral("windows"), this)
                    : new QSettings(settingsFile, QSettings::IniFormat, this))
{
}

WindowMemory::~WindowMemory() { settings_->sync(); }

bool WindowMemory::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && remembers(watched)) {
        auto* window = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show)
            restore(window);
        else
            remember(window);
    }
    // The base filter returns false, so the show or hide event still reaches the window; this
    // filter only observes it.
    return QObject::eventFilter(watched, event);
}

void WindowMemory::restore(QWidget* window)
{
    // A window's object name is its settings group, so windows with the same name share one entry.
    settings_->beginGroup(window->objectName());
    // The built size and widths are read before any remembered geometry is applied, so forgetAll()
    // returns to the built state and not to a restored one.
    if (!prepared_.contains(window)) {
        Built built{window->size(), {}};
        for (QTableView* grid : gridsOf(window)) {
            QVector<int> widths;
            for (int column = 0; column < grid->model()->columnCount(); ++column)
                widths << grid->columnWidth(column);
            built.columnWidths.push_back({grid, widths});
        }
        prepared_.insert(window, built);
        // Removing the entry on destruction keeps forgetAll() from resizing a deleted window.
        connect(window, &QObject::destroyed, this, [this, window] { prepared_.remove(window); });
        // Larger when the user wants it, never smaller than it was built.
        window->setMinimumSize(window->size());
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (auto* dialog = qobject_cast<QDialog*>(window))
            dialog->setSizeGripEnabled(true);
        const QByteArray geometry = settings_->value(QStringLiteral("geometry")).toByteArray();
        // restoreGeometry brings a window remembered on a screen that is gone back onto one.
        if (!geometry.isEmpty())
            window->restoreGeometry(geometry);
    }
    // Widths are applied at every showing, not only the first. An absent key reads as 0 and is
    // skipped, and so are hidden columns.
    for (QTableView* grid : gridsOf(window))
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const int width = settings_->value(columnKey(grid, column), 0).toInt();
            if (width > 0 && !grid->isColumnHidden(column))
                grid->setColumnWidth(column, width);
        }
    settings_->endGroup();
}

void WindowMemory::remember(QWidget* window)
{
    if (!prepared_.contains(window))
        return;
    settings_->beginGroup(window->objectName());
    settings_->setValue(QStringLiteral("geometry"), window->saveGeometry());
    for (QTableView* grid : gridsOf(window))
        for (int column = 0; column < grid->model()->columnCount(); ++column)
            if (!grid->isColumnHidden(column))
                settings_->setValue(columnKey(grid, column), grid->columnWidth(column));
    settings_->endGroup();
    // The settings are synced at each hide, not just when this object is destroyed.
    settings_->sync();
}

void WindowMemory::forgetAll()
{
    // This also clears windows not shown in this run.
    settings_->clear();
    settings_->sync();
    for (auto it = prepared_.cbegin(); it != prepared_.cend(); ++it) {
        QWidget* window = it.key();
        // This is the size that was also set as the minimum, so the resize is always allowed.
        window->resize(it->size);
        for (const auto& [grid, widths] : it->columnWidths)
            if (grid)
                for (int column = 0; column < widths.size() && column < grid->model()->columnCount(); ++column)
                    grid->setColumnWidth(column, widths[column]);
        // A window left beyond its screen's edge comes back onto it.
        if (const QScreen* screen = window->screen()) {
            const QRect area = screen->availableGeometry();
            // frameGeometry includes the title bar, so a window with any part of its frame off the
            // available area is re-centred.
            if (!area.contains(window->frameGeometry()))
                window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
        }
    }
}
