#pragma once
// Saving a register entry: the login's right to it, the checks of its values and of its
// operation as the reference books store it, the duplicate test, the insert or update, and the
// worker's timesheet day cells, all in one transaction under advisory locks, so that copies of
// the program saving the same key at once make one entry and one timesheet row. A change acts on
// the entry as it is stored: when another copy changed, accepted or deleted it since the user's
// list was read, nothing is written.
#include "change_seam.h"
#include "dataset.h"
#include "decimal4.h"
#include "outcome.h"
#include "role.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <optional>

class Database;

struct EntryValues {
    int workerId = 0;
    int operationId = 0;
    int productId = 0;
    Decimal4 price;
    int quantity = 0;
    int rejects = 0;
    int hours = 0;
    int colour = 0;
    QDate date;
    int shiftNo = 1;
};

// The value an entry's check found wrong, for the dialog to put the cursor on.
enum class EntryField { Worker, Operation, Quantity, Rejects, Hours, Colour, Date, Shift, Price };

struct EntryFault {
    EntryField field;
    QString message;
};

// The first value the register may not hold, with the message the user reads; nullopt when
// the entry may be stored: every id chosen, a date of the program's range (date_range.h), shift
// 1 to 4, quantity, rejects, colour and price not negative, rejects not above the quantity,
// hours from 0 to 24.
std::optional<EntryFault> entryFault(const EntryValues& entry);

// How a save prices its entry. By default the price given is written as it is (an entry changed
// without choosing its operation again keeps its stored price). `fromNorm`: the price given is the
// one the user was shown, made from the operation's lowest norm price with the day-off mark
// `dayOff` and the entry's shift (entryPrice); the save reads that norm price as stored, locked
// until it ends, and refuses, writing nothing, when it gives another price.
struct Pricing {
    bool fromNorm = false;
    bool dayOff = false;
    static Pricing ofNorm(bool dayOff) { return {true, dayOff}; }
};

// An entry's operation as the reference books store it: its product, its text for the paint rule
// (the product's mark and the kind of operation) and its lowest norm price (nullopt without
// norms, or when that price is no Decimal4).
struct StoredOperation {
    int productId = 0;
    QString text;
    bool hasNorms = false;
    std::optional<Decimal4> lowestPrice;
};

// The stored operations of `ids`, read in one statement; the operation rows and their norm rows
// are locked until the transaction ends, so that no change of them slips in before the write.
// Callers also hold the shared advisory lock of each operation's norms (lock_keys::norms), which a
// norm's save takes exclusively. An id that is not stored is missing from the result.
QHash<int, StoredOperation> lockStoredOperations(Database& db, const QList<int>& ids);

// Why the stored operation refuses the entry, with nothing written: no such operation, one of
// another product or without norms (no norm list offers the pair), a colour for an operation
// that is no painting (isPaintOperation), or, priced from the norm, another price than the
// entry's. Nullopt when it does not.
std::optional<QString> operationFault(const EntryValues& entry, const StoredOperation* stored,
                                      const Pricing& pricing = {});

// The message when the entry a user works on is no longer what the list showed.
extern const QString kEntryChangedMeanwhile;

// A change of one register entry of that day, shift and worker (the seam's value, change_seam.h).
Change entryChange(ChangeAction action, const QDate& date, int shiftNo, int workerId);

// The stored entry that the list showed as `shown`, locked until the transaction ends; nullopt
// when another copy changed, accepted or deleted it since the list was read.
std::optional<Row> lockShownEntry(Database& db, const Row& shown);
// The fields that say whether a stored entry is still the one the list showed, its acceptance
// mark included.
const QStringList& entryFields();

class EntryStore {
public:
    explicit EntryStore(Database& db) : db_(db) {}

    // Adds the entry and puts its id into `entryId` (when given). Refused, with nothing
    // written, when the login may not add entries, when entryFault finds a value wrong, when
    // operationFault refuses the entry's operation as stored or when an entry with the same key
    // exists; throws DbError when a statement fails, with nothing written.
    Outcome add(const EntryValues& entry, const Pricing& pricing = {}, int* entryId = nullptr);
    // Changes the entry `shown` (a row of the register's list, as the user saw it), refused as
    // add is.
    Outcome change(const Row& shown, const EntryValues& entry, const Pricing& pricing = {});

private:
    Outcome admit(Command command, const EntryValues& entry) const;
    // Takes the advisory locks of a write of `entry` (with the months of `otherDates` and the
    // timesheet rows of `otherCells`, which a change leaves) and checks its operation as stored,
    // unless a change keeps the operation, product and colour of the stored entry `left`.
    Outcome lockAndCheck(const EntryValues& entry, const Pricing& pricing, const QList<QDate>& otherDates,
                         const QStringList& otherCells, const Row& left = {});
    // `left` is the stored entry a change replaces (empty for an add); the written entry's id
    // goes into `writtenId` when given.
    Outcome write(const EntryValues& entry, int entryId, const Row& left = {}, int* writtenId = nullptr);

    Database& db_;
};
