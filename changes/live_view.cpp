/*
 * Ties windows to the change notices of other copies. followChanges schedules a gathered re-read
 * of a window. ListPlace and keepingPlace keep a grid's current row and scroll position across a
 * re-read. ChangedElsewhereLine shows a notice line and waits for F5.
 */
#include "live_view.h"

#include "actions.h"
#include "change_listener.h"
#include "database.h"
#include "dataset.h"

#include <QHash>
#include <QScopeGuard>
#include <QScrollBar>
#include <QShortcut>
#include <QTableView>

void followChanges(QWidget* window, ChangeListener& changes, std::function<bool(const ChangeNotice&)> concerns,
                   std::function<void()> reread)
{
    Database& db = changes.database();
    // The window is the parent, so the gatherer, and the connections that use it as their context,
    // end with the window.
    auto* gathered = new Gathered({}, window);
    gathered->setAction([gathered, &db, reread = std::move(reread)] {
        // While this copy's transaction is open, the re-read is put off by requesting it again
        // instead of running it.
        if (db.inTransaction())
            gathered->request();  // a moment later
        else
            runQuietly(reread);
    });
    QObject::connect(&changes, &ChangeListener::changed, gathered,
                     [window, gathered, concerns = std::move(concerns)](const ChangeNotice& notice) {
                         if (window->isVisible() && concerns(notice))
                             gathered->request();
                     });
    // A reconnect carries no notice to test, so any visible window re-reads.
    QObject::connect(&changes, &ChangeListener::reconnected, gathered, [window, gathered] {
        if (window->isVisible())
            gathered->request();
    });
}

ListPlace::ListPlace(const Dataset& list, const QString& keyField) : keyField_(keyField), recNo_(list.recNo())
{
    if (!list.isActive() || !list.hasField(keyField) || recNo_ < 1)
        return;
    // recNo is 1-based. The keys run through the current row, then the rows after it, then the
    // rows before it, nearest first: with 5 rows and recNo 3 they are rows 3, 4, 5, 2, 1.
    const int column = list.fieldIndex(keyField), count = list.recordCount(), current = recNo_ - 1;
    keys_.reserve(count);
    for (int r = current; r < count; ++r)
        keys_ << list.valueAt(r, column).toString();
    for (int r = current - 1; r >= 0; --r)
        keys_ << list.valueAt(r, column).toString();
}

void ListPlace::restore(Dataset& list) const
{
    if (!keys_.isEmpty() && list.hasField(keyField_)) {
        const int column = list.fieldIndex(keyField_);
        QHash<QString, int> rowOf;
        // When several rows share a key, the hash keeps the last of them.
        for (int r = 0; r < list.recordCount(); ++r)
            rowOf.insert(list.valueAt(r, column).toString(), r);
        for (const QString& key : keys_)
            if (const auto found = rowOf.constFind(key); found != rowOf.constEnd()) {
                list.setRecNo(*found + 1);
                return;
            }
    }
    // If no key was taken or none is found, the old position is set again, as long as there was
    // one.
    if (recNo_ > 0)
        list.setRecNo(recNo_);
}

void keepingPlace(QTableView* grid, Dataset& list, const QString& keyField, const std::function<void()>& read)
{
    const ListPlace place(list, keyField);
    QScrollBar* vertical = grid->verticalScrollBar();
    QScrollBar* horizontal = grid->horizontalScrollBar();
    const int top = vertical->value(), left = horizontal->value();
    grid->setUpdatesEnabled(false);
    // The guard runs after restore, and also when read throws. So the saved scroll values are
    // applied last and painting always resumes.
    const auto restore = qScopeGuard([&] {
        vertical->setValue(top);
        horizontal->setValue(left);
        grid->setUpdatesEnabled(true);
    });
    read();
    place.restore(list);
}

ChangedElsewhereLine::ChangedElsewhereLine(QWidget* window, ChangeListener& changes,
                                           std::function<bool(const ChangeNotice&)> concerns,
                                           std::function<void()> refresh)
    : QLabel(QStringLiteral("Данные изменены другим пользователем — Обновить (F5)"), window)
{
    setObjectName(QStringLiteral("changedElsewhereLine"));
    setStyleSheet(QStringLiteral("QLabel { color: #505050; }"));
    hide();
    connect(&changes, &ChangeListener::changed, this, [this, window, concerns = std::move(concerns)](const ChangeNotice& n) {
        if (window->isVisible() && concerns(n))
            show();
    });
    connect(&changes, &ChangeListener::reconnected, this, [this, window] {
        if (window->isVisible())
            show();
    });
    // The shortcut belongs to the window, so F5 works anywhere in it, even while the line is
    // hidden.
    auto* key = new QShortcut(QKeySequence(Qt::Key_F5), window);
    connect(key, &QShortcut::activated, this, [this, refresh = std::move(refresh)] {
        refresh();
        hide();
    });
}
