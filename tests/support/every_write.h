/*
 * Builds a small March 2024 plant over the test's own connection, keeps the ids of its rows, and
 * hands out each store write of the program as a callable looked up by name. The constructor runs
 * first, because every write reads those ids and the fixed day and month. The writes go through
 * the given DataModule's database, or through the DataModule itself for the stores that take it,
 * so the caller chooses whose connection and login the write uses. The writes that change, accept
 * or delete a row first read it back with stored, over the test connection.
 */
#pragma once
// Every kind of write the program's stores make, by name, over a small plant of March 2024: a
// worker, a nomenclature group with a product, a kind with an operation of two norms, the kind
// of average piece-rate works, an entry and works of 13.03.2024. The history tests check what
// each leaves; the tests of the group roles run each as a member of a group.
#include "data_module.h"
#include "entry_store.h"
#include "groups_store.h"
#include "kinds_store.h"
#include "month_close_store.h"
#include "month_rebuild.h"
#include "operations_store.h"
#include "products_store.h"
#include "register_store.h"
#include "repeat_shift_store.h"
#include "sample_entry.h"
#include "test_database.h"
#include "workers_store.h"
#include "works_store.h"

#include <functional>
#include <map>

struct EveryWrite {
    inline static const QDate kDay{2024, 3, 13};
    inline static const TimesheetMonth kMarch{3, 2024};

    TestDatabase* tdb;
    DataModule* dm;
    // Ids of the rows the constructor adds; they stay zero until it runs.
    int worker = 0, product = 0, operation = 0, group = 0, kind = 0, entry = 0, works = 0;

    // The rows are written by the test's own connection; the writes go through `writer`'s.
    EveryWrite(TestDatabase& database, DataModule& writer) : tdb(&database), dm(&writer)
    {
        worker = tdb->addWorker("Аверин");
        group = tdb->addGroup("Стеллажи");
        product = tdb->addProduct("КМ-1", group);
        kind = tdb->addKind("Сборка");
        operation = tdb->addOperation(kind, product);
        tdb->addNorm(operation, 10);
        // Two norms on the operation let "norm change" pick the smallest id and "norm delete" the
        // largest.
        tdb->addNorm(operation, 12, 2);
        // Added with 7778, the same value the works row below passes as its kind.
        tdb->addKind("Ср. сдельная", 7778);
        // The existing register entry of 13 March, which "entry change", "entry acceptance" and
        // "entry delete" use; the add writes go to the 14th instead.
        entry = tdb->addEntry({worker, operation, kDay, 1, 5, 0, 8, 8});
        works = tdb->addWorks({worker, kDay, 7778, 8, 100, 0, group});
    }

    // Goes through sampleEntry, so the entry has 8 hours at a price of 8; quantity defaults to 5.
    EntryValues entryOn(const QDate& date, int quantity = 5) const
    {
        return sampleEntry(worker, operation, product, date, quantity);
    }
    // Works of the worker on the constructor's group, at a price of 100 and 8 hours unless given.
    WorksValues worksOn(const QDate& date, int hours = 8) const
    {
        WorksValues v;
        v.nomenclatureId = group;
        v.workerId = worker;
        v.hours = hours;
        v.price = *Decimal4::fromText("100");
        v.date = date;
        return v;
    }
    // The row with that id must exist, because firstRow's result is dereferenced without a check.
    Row stored(const QString& table, int id)
    {
        return *firstRow(tdb->db(), QStringLiteral("select * from %1 where id=:id").arg(table), {{"id", id}});
    }

    // The write of that name, run by the writer's stores.
    std::function<Outcome()> write(const QString& name)
    {
        // The lambdas capture this and db by reference, so a returned function must not be called
        // after this EveryWrite or the writer's DataModule is gone.
        Database& db = dm->db;
        const std::map<QString, std::function<Outcome()>> writes{
            {"entry add", [this, &db] { return EntryStore(db).add(entryOn(kDay.addDays(1))); }},
            {"repeated shift", [this, &db] {
                 // The store fills this with the ids it skips; the write ignores them.
                 QVector<int> skipped;
                 return RepeatShiftStore(db).write({entryOn(kDay.addDays(1))}, &skipped);
             }},
            {"entry change", [this, &db] { return EntryStore(db).change(stored("accounts_dep.smena", entry), entryOn(kDay, 7)); }},
            {"entry acceptance", [this, &db] { return RegisterStore(db).toggleAcceptance(stored("accounts_dep.smena", entry)); }},
            {"entry delete", [this, &db] { return RegisterStore(db).deleteEntry(stored("accounts_dep.smena", entry)); }},
            {"works add", [this, &db] { return WorksStore(db).add(worksOn(kDay.addDays(1))); }},
            {"works change", [this, &db] { return WorksStore(db).change(stored("accounts_dep.fatigue", works), worksOn(kDay, 6)); }},
            {"works delete", [this, &db] { return WorksStore(db).remove(stored("accounts_dep.fatigue", works)); }},
            {"works prices", [this, &db] { return WorksStore(db).recomputeAveragePrices(kMarch); }},
            {"piece-work rebuild", [&db] { return rebuildMonth(db, MonthRows::PieceWork, kMarch); }},
            {"works rebuild", [&db] { return rebuildMonth(db, MonthRows::Works, kMarch); }},
            {"norm add", [this, &db] {
                 // Receives the id of the stored norm; the write does not use it.
                 int id = 0;
                 // A zero first field here, against an existing norm's id in "norm change", stands
                 // for a new norm.
                 return OperationsStore(*dm).storeNorm(operation, {0, "2", "15", "0"}, &id);
             }},
            {"norm change", [this, &db] {
                 int id = 0;
                 // The smallest norm id, which is the constructor's first norm unless the database
                 // already held norms.
                 const int norm = tdb->value("select min(id) from accounts_dep.norm").toInt();
                 return OperationsStore(*dm).storeNorm(operation, {norm, "1", "12,5", "0"}, &id);
             }},
            {"norm delete", [this, &db] {
                 // The largest norm id, which is the constructor's second norm.
                 return OperationsStore(*dm).deleteNorm(operation, tdb->value("select max(id) from accounts_dep.norm").toInt());
             }},
            {"operation change", [this, &db] { return OperationsStore(*dm).saveOperation(operation, {kind, 1, product}); }},
            {"worker add", [this, &db] { return WorkersStore(db).add({"Борисов", std::nullopt}); }},
            {"worker change", [this, &db] { return WorkersStore(db).change(worker, {"Аверин-Петров", std::nullopt}); }},
            {"worker delete", [this, &db] { return WorkersStore(db).remove(tdb->addWorker("Лишний")); }},
            {"product add", [this, &db] { return ProductsStore(*dm).save(0, {"КМ-2", "1", group}); }},
            {"product change", [this, &db] { return ProductsStore(*dm).save(product, {"КМ-1А", "1", group}); }},
            {"product delete", [this, &db] { return ProductsStore(*dm).remove(tdb->addProduct("Лишнее"), false, true, false); }},
            {"kind add", [this, &db] { return KindsStore(*dm).save(0, "Покраска"); }},
            {"kind change", [this, &db] { return KindsStore(*dm).save(kind, "Сборка узла"); }},
            {"kind delete", [this, &db] { return KindsStore(*dm).remove(tdb->addKind("Лишняя")); }},
            {"group add", [this, &db] { return GroupsStore(db).add("Шкафы"); }},
            {"group rename", [this, &db] { return GroupsStore(db).rename(group, "Стеллажи большие"); }},
            {"month close", [&db] { return MonthCloseStore(db).close({2, 2024}); }},
            {"month open", [&db] {
                 // February is closed first so that open has a closed month to reopen; the result
                 // of the close is ignored.
                 MonthCloseStore(db).close({2, 2024});
                 return MonthCloseStore(db).open({2, 2024}, "Ошибка в часах Иванова");
             }},
        };
        // map::at throws std::out_of_range for a name not listed, so a misspelt name fails the
        // test instead of running nothing.
        return writes.at(name);
    }
};
