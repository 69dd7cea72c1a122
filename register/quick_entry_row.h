#pragma once
// QuickEntryRow: the register's row of fields under its grid, for entering an entry by keyboard
// alone. "Рабочий" and "Операция" drop down the workers and operations that match what is typed;
// Enter takes one and moves on; Enter in "Часы" (or in "Цвет" for a painting operation) saves
// through the entry store with the entry dialog's checks and messages. Enter and Escape act on
// the row only, never on the register.
//
// The row keeps what was chosen by key: the worker by id, the operation by its id and product
// id with the lowest norm price it is priced from. It shows the unit price and the amount before
// Enter; the save prices from the norm as stored in its own transaction and writes nothing when
// that is not the price shown. When its lists are read again, each choice is found again by its
// key: one that is gone is cleared and one whose norm changed is priced anew, and the row says
// so in its notice line.
#include "entry_matches.h"
#include "entry_store.h"

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>

class Gathered;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class DataModule;

class QuickEntryRow : public QWidget {
    Q_OBJECT
public:
    // What the register says of the entry to come: its date, day-off mark and shift.
    struct Target {
        QDate date;
        bool dayOff = false;
        int shiftNo = 1;
    };

    QuickEntryRow(DataModule& dm, std::function<Target()> target, QWidget* parent = nullptr);

    // The workers and operations are read again when the row is next used (a keystroke or the
    // focus in one of its fields, Enter, a save), and its choices found again in them; at once
    // when another copy's change arrives while something is chosen.
    void forgetLists() { listsRead_ = false; }
    // Saves the row; true when the entry was written. Nothing is written when the lists had to
    // be read again and a choice changed with them: the row says what changed, and the next
    // save writes what it now shows.
    bool save();
    // Empties every field and the choices.
    void clearRow();
    // Shows the unit price and the amount for the register's date, shift and day-off mark as
    // they are now (the register calls it when they change; the row when its fields do).
    void showPrice();

    QLineEdit* workerEdit;
    QLineEdit* operationEdit;
    QLineEdit* quantityEdit;
    QLineEdit* rejectsEdit;
    QLineEdit* hoursEdit;
    QLineEdit* colourEdit;
    QPushButton* saveButton;
    QLabel* priceLabel;   // "Цена 12,6 · Сумма 478,8"
    QLabel* noticeLabel;  // what changed when the lists were read again; hidden when nothing did
    QListWidget* matchList;  // the drop-down of the field typed in

signals:
    // An entry was written (its id): the register re-reads its list and selects it.
    void saved(int entryId, const EntryValues& entry);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The operation chosen, by key, with the lowest norm price the row prices it from.
    struct ChosenOperation {
        int operationId = 0;
        int productId = 0;
        Decimal4 basePrice;
        QString text;  // mark; kind of operation; product kind
    };

    QLineEdit* makeField(const QString& name, const QString& accessibleName, bool digits);
    // Reads the lists when they are not read, and finds the choices again in them; false when
    // the lists could not be read or a choice changed (the notice line says which). A failure
    // is shown, or only logged when `quietly`.
    bool ensureLists(bool quietly = false);
    void readLists();
    // The choice a row of the operations list makes; nullopt when its price does not fit.
    static std::optional<ChosenOperation> chosenFrom(const Row& row);
    // Finds the worker and the operation again by key; the notice of what changed, or empty.
    QString findChoicesAgain();
    void showMatches(QLineEdit* field);
    void hideMatches();
    void moveHighlight(int step);
    // Enter in a field: take the highlighted match, move on, or save.
    void enterPressed(QLineEdit* field);
    void takeWorker(int index);
    bool takeOperation(int index);
    void setColourAsked(bool asked);
    void showNotice(const QString& text);
    // The unit price of the chosen operation for the register's day-off mark and shift.
    std::optional<Decimal4> unitPrice(const Target& target) const;

    DataModule& dm_;
    std::function<Target()> target_;
    EntryStore store_;
    bool listsRead_ = false;
    QVector<MatchItem> workers_;
    QVector<MatchItem> operations_;
    QVector<Row> operationRows_;  // beside operations_, one per item
    QVector<int> shownMatches_;   // indexes into workers_ or operations_
    QLineEdit* matchesOf_ = nullptr;
    Gathered* refill_ = nullptr;  // the lists read again after another copy's change
    int workerId_ = 0;
    std::optional<ChosenOperation> operation_;
};
