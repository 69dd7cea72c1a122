/*
 * One dialog for adding and changing a product. openForAdd and openForChange set mode_, productId_
 * and the fields, then showWithGroups opens the nomenclature group lookup, fills the combo box
 * from it, runs the dialog modally and closes the lookup again. save checks the typed values,
 * hands them to ProductsStore::save inside runCommand and accepts only when that succeeds, so a
 * refused save keeps the dialog open with its values. An event filter on the factor field turns a
 * typed comma into a point and drops every other printable non-digit.
 */
#include "product_dialog.h"

#include "actions.h"
#include "data_module.h"
#include "list_support.h"
#include "messages.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

// The lookup holds the level-2 classifier items ordered by caption; it is opened and closed around
// each showing rather than kept open.
ProductDialog::ProductDialog(DataModule& dm, QWidget* parent)
    : QDialog(parent),
      groups(dm.db, QStringLiteral("item"),
             QStringLiteral("select * from cmn_classifier.item where id_level=2 order by s_caption")),
      dm_(dm),
      store_(dm)
{
    setObjectName(QStringLiteral("TForm7"));
    setWindowTitle(QStringLiteral("Изделие"));
    resize(460, 160);

    markEdit = new QLineEdit(this);
    markEdit->setObjectName(QStringLiteral("Edit1"));
    markEdit->setFrame(false);
    // 254 is the same limit productFault checks on the trimmed mark.
    markEdit->setMaxLength(254);
    factorEdit = new QLineEdit(this);
    factorEdit->setObjectName(QStringLiteral("Edit2"));
    factorEdit->setFrame(false);
    factorEdit->setFixedWidth(49);
    // The validator accepts digits with at most one comma or point; the event filter below already
    // turns commas into points, so the validator mainly guards against a second decimal mark.
    factorEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*[.,]?\\d*")), factorEdit));
    selectOnFocus(factorEdit);
    // Without this filter, eventFilter would never see the factor field's key presses.
    factorEdit->installEventFilter(this);
    nomenclatureBox = new QComboBox(this);
    nomenclatureBox->setObjectName(QStringLiteral("cb_item"));
    saveButton = makeButton(QStringLiteral("Button1"), QStringLiteral("Записать"), this);
    // As the default button, Save is the one Enter presses.
    saveButton->setDefault(true);
    cancelButton = makeButton(QStringLiteral("Button2"), QStringLiteral("Отмена"), this);

    QFormLayout* form = layOutDialog(this, QStringLiteral("Данные об изделии"), {saveButton, cancelButton});
    addField(form, QStringLiteral("&Марка"), markEdit);
    addField(form, QStringLiteral("&Расценка"), factorEdit);
    addField(form, QStringLiteral("&Номенклатурная группа"), nomenclatureBox);

    connect(saveButton, &QPushButton::clicked, this, &ProductDialog::save);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

bool ProductDialog::openForAdd()
{
    mode_ = DialogMode::Add;
    productId_ = 0;
    setWindowTitle(QStringLiteral("Заведение нового изделия (7)"));
    markEdit->clear();
    factorEdit->clear();
    // groupId() is read before showWithGroups refills the box, so a new product starts in the
    // group the box held from the previous showing.
    return showWithGroups(groupId());
}

bool ProductDialog::openForChange(const Row& product)
{
    mode_ = DialogMode::Change;
    productId_ = product[QStringLiteral("id")].asInteger();
    setWindowTitle(QStringLiteral("Изменение данных изделия (7)"));
    // Mark and factor are shown trimmed; the factor appears as the stored "massa" text, which may
    // use a point and up to six places.
    markEdit->setText(product[QStringLiteral("marka")].asString().trimmed());
    factorEdit->setText(product[QStringLiteral("massa")].asString().trimmed());
    return showWithGroups(product[QStringLiteral("id_class_item")].asInteger());
}

bool ProductDialog::showWithGroups(int groupId)
{
    runAction(dm_.db, [this] { groups.open(); });
    fillLookup(nomenclatureBox, groups);
    setGroupId(groupId);
    const bool saved = exec() == QDialog::Accepted;
    // The lookup is closed after exec, so it is not held between showings and is read anew the
    // next time.
    groups.close();
    return saved;
}

int ProductDialog::groupId() const { return lookupKey(nomenclatureBox); }

void ProductDialog::setGroupId(int id) { setLookupKey(nomenclatureBox, id); }

void ProductDialog::save()
{
    const ProductValues product{markEdit->text().trimmed(), factorEdit->text().trimmed(), groupId()};
    // A group key of 0 means nothing is chosen in the box; the store repeats these checks, but
    // checking here keeps the dialog from sending a command it would refuse.
    if (product.mark.isEmpty() || product.factor.isEmpty() || product.groupId == 0) {
        msg::error(QStringLiteral("Все поля должны быть заполнены!"), QStringLiteral("Ошибка"));
        return;
    }
    // The factor is tested here as well as in the store so that focus can be moved to the field
    // that needs correcting.
    if (!factorText(product.factor)) {
        msg::error(kFactorFault, QStringLiteral("Ошибка"));
        factorEdit->setFocus();
        return;
    }
    // An add always writes with id 0, which makes the store insert; a change passes the product's
    // id, which makes it update that row.
    if (runCommand(dm_.db, [&] { return store_.save(mode_ == DialogMode::Add ? 0 : productId_, product); }))
        accept();
}

void ProductDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the mark on every showing, not only the first, since the dialog object is
    // reused for add and change.
    markEdit->setFocus();
}

bool ProductDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The factor takes digits only, a comma or a point entering as a point.
    if (watched == factorEdit && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys without one printable character, such as Backspace, arrows, Enter and Escape, pass
        // through untouched.
        if (text.size() != 1 || !text[0].isPrint())
            return false;  // editing and dialog keys work as usual
        const QChar c = text[0];
        if (c >= u'0' && c <= u'9')
            return false;
        // Both a comma and a point are swallowed and a point inserted in their place, so the field
        // never holds a comma; any other printable key is swallowed without effect.
        if (c == u',' || c == u'.')
            factorEdit->insert(QStringLiteral("."));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
