#pragma once
// How a window follows the other copies' changes (changes/change_listener.h): it re-reads what it
// shows, gathered, while it is open; or, where the data must not change under the user's eyes,
// it says that it changed and waits for "Обновить".
#include "change_notice.h"

#include <QLabel>
#include <QVector>
#include <functional>

class ChangeListener;
class Dataset;
class QTableView;
class QWidget;

// Runs `reread` (gathered: at most once per Gathered::kInterval) when another copy commits a
// change that `concerns` the window while it is visible, and when the connection came back.
// Never in the middle of a command of this copy; a failure is logged, not shown.
void followChanges(QWidget* window, ChangeListener& changes, std::function<bool(const ChangeNotice&)> concerns,
                   std::function<void()> reread);

// Where a list's current row is, by its key: taken before the list is read again and found
// again after it. When the row is gone, the row that took its place becomes current: the nearest
// row after it in the list as it was that is still there, else the nearest before it.
class ListPlace {
public:
    ListPlace(const Dataset& list, const QString& keyField);
    void restore(Dataset& list) const;

private:
    QString keyField_;
    QVector<QString> keys_;  // the current row's, those after it, those before it nearest first
    int recNo_ = 0;
};

// Runs `read` (which re-reads `list`) keeping the current row and the grid's scroll position,
// without painting between; the row is found again by its `keyField` (ListPlace), never by its
// position. What `read` throws goes on to the caller, the grid painted again.
void keepingPlace(QTableView* grid, Dataset& list, const QString& keyField, const std::function<void()>& read);

// The quiet line of a window whose data another copy changed: "Данные изменены другим
// пользователем — Обновить (F5)". Hidden until then; F5 in the window runs `refresh`, which
// hides it again (as any refresh of the window does through hide()).
class ChangedElsewhereLine : public QLabel {
    Q_OBJECT
public:
    ChangedElsewhereLine(QWidget* window, ChangeListener& changes, std::function<bool(const ChangeNotice&)> concerns,
                         std::function<void()> refresh);
};
