// The nomenclature list (TForm26) and the group dialog (TForm29).
#include "group_dialog.h"
#include "nomenclature_list.h"
#include "program_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Each test gets a fresh fixture with four groups and one classifier item of level 1 that the list
// must not show. The list sorts the groups as Б'Арт, Двери, Дерево, Окна.
class NomenclatureTest : public FixtureTest {
    Q_OBJECT

    std::unique_ptr<GroupDialog> dialog;
    // The list is built over the dialog, so it is declared after it and reset before it in
    // cleanup.
    std::unique_ptr<NomenclatureList> list;

private slots:
    void init()
    {
        makeFixture();
        dialog = std::make_unique<GroupDialog>(*dm);
        list = std::make_unique<NomenclatureList>(*dm, *dialog);
        for (const char* g : {"Двери", "Дерево", "Окна", "Б'Арт"})
            tdb->addGroup(QString::fromUtf8(g));
        // An item of another level is no group.
        tdb->run("insert into cmn_classifier.item(s_caption, id_level) values('Дом', 1)");
    }
    void cleanup()
    {
        list.reset();
        dialog.reset();
        dropFixture();
    }

    void choose_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("chosen");
        // Only beginnings match, regardless of case: "дВ" keeps "Двери" but not "Дерево", whose
        // second letter differs.
        QTest::newRow("beginning, any letter case") << "дВ" << QStringList{"Двери"} << "Двери";
        QTest::newRow("apostrophe") << "б'" << QStringList{"Б'Арт"} << "Б'Арт";
        // An empty filtered list still accepts, with nothing chosen.
        QTest::newRow("empty filtered list") << "Я" << QStringList{} << "";
    }
    void choose()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        QFETCH(QString, chosen);
        // A trailing space is stored on "Двери", so the chosen row must carry the space that the
        // later comparison trims.
        tdb->run("update cmn_classifier.item set s_caption='Двери ' where s_caption='Двери'");
        list->prepareChoosing();
        QCOMPARE(list->mode(), ListMode::Choose);
        QCOMPARE(list->changeButton->text(), QStringLiteral("&Выбрать"));
        QVERIFY(list->deleteButton->isHidden() && list->addButton->isHidden());
        // Four of the five items are shown, because the level 1 item stays out.
        QCOMPARE(shownTexts(list->grid).size(), 4);
        typeText(list->searchEdit, typed);
        QCOMPARE(shownTexts(list->grid), shown);
        list->changeOrChoose();
        QCOMPARE(list->result(), int(QDialog::Accepted));
        QCOMPARE(bool(list->chosen()), !chosen.isEmpty());
        if (list->chosen()) {
            // The name as stored, not trimmed.
            const Row& row = *list->chosen();
            QCOMPARE(row["s_caption"].asString().trimmed(), chosen);
            QCOMPARE(row["s_caption"].asString(),
                     tdb->value("select s_caption from cmn_classifier.item where id=:id", {{"id", row["id"].asInteger()}})
                         .toString());
        }
        // finish restores the add and delete buttons, leaves delete disabled and closes the groups
        // dataset.
        list->finish();
        QVERIFY(!list->deleteButton->isHidden() && !list->addButton->isHidden());
        QVERIFY(!list->deleteButton->isEnabled());
        QVERIFY(!list->groups.isActive());

        list->searchEdit->clear();
        // Back in browsing, the change button is labelled for editing again.
        list->prepareBrowsing();
        QCOMPARE(list->changeButton->text(), QStringLiteral("&Изменить"));
        list->finish();
    }

    void addAndRename_data()
    {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // The list stands on its third row, "Дерево", before an addition.
        QTest::newRow("add, trimmed") << false << "  Арки " << QStringList{"Арки", "Б'Арт", "Двери", "Дерево", "Окна"};
        // Names are trimmed, and an empty name is saved and sorts first.
        QTest::newRow("add, empty name") << false << "" << QStringList{"", "Б'Арт", "Двери", "Дерево", "Окна"};
        // Renaming row 4, "Окна", to " О'Кна" stores it trimmed and keeps it last.
        QTest::newRow("rename, apostrophe") << true << " О'Кна" << QStringList{"Б'Арт", "Двери", "Дерево", "О'Кна"};
    }
    void addAndRename()
    {
        QFETCH(bool, rename);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        list->prepareBrowsing();
        QCOMPARE(shownTexts(list->grid), QStringList({"Б'Арт", "Двери", "Дерево", "Окна"}));
        // recNo counts from 1: 4 is "Окна", 3 is "Дерево".
        list->groups.setRecNo(rename ? 4 : 3);
        whenShown([&] {
            QCOMPARE(dialog->mode(), rename ? DialogMode::Change : DialogMode::Add);
            QCOMPARE(dialog->nameEdit->text(), rename ? QStringLiteral("Окна") : QString());
            dialog->nameEdit->setText(typed);
            dialog->save();
            QVERIFY(!dialog->isVisible());
        });
        if (rename)
            list->changeOrChoose();
        else
            list->addRow();
        QVERIFY(messages->shown.isEmpty());
        QCOMPARE(shownTexts(list->grid), shown);
        // Back on the group it stood on, found by its id, wherever that now is: after an addition
        // sorted before it, still "Дерево".
        QCOMPARE(shownTexts(list->grid).value(list->groups.recNo() - 1), rename ? shown.last() : QStringLiteral("Дерево"));
        // The grid's current row counts from 0. After "Арки" is added, "Дерево" sits at recNo 4
        // and grid row 3.
        QCOMPARE(list->grid->currentIndex().row() + 1, list->groups.recNo());
        // Five items (the four groups and the level 1 item) remain after a rename, and six after
        // an addition, even of an empty name.
        QCOMPARE(tdb->count("select count(*) from cmn_classifier.item"), rename ? 5 : 6);
    }

    void failedSaveKeepsDialogOpen()
    {
        list->prepareBrowsing();
        // The constraint refuses any name of 10 or more characters, so the 17-character name below
        // fails on save.
        tdb->run("alter table cmn_classifier.item add constraint short_name check (length(s_caption) < 10)");
        whenShown([&] {
            dialog->nameEdit->setText(QStringLiteral("Очень длинное имя"));
            dialog->save();
            // A refused save keeps the dialog open with the typed name, so the user can correct
            // it.
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->nameEdit->text(), QStringLiteral("Очень длинное имя"));
            dialog->reject();
        });
        list->addRow();
        // One error message is shown, carrying the constraint's name, and the list still shows
        // four groups.
        QCOMPARE(messages->shown.size(), 1);
        QVERIFY(messages->last().contains("short_name"));
        QCOMPARE(shownTexts(list->grid).size(), 4);
    }
};

QTEST_MAIN(NomenclatureTest)
#include "test_nomenclature.moc"
