/*
 * Decides which role a typed word grants, which database group belongs to each role and back, and
 * which commands each role may run. permission combines these: no role, or a role without the
 * right, yields a refusal in Russian, otherwise done. groupOf and roleOfGroup are inverses over
 * the four roles listed by rolesByRights.
 */
#include "role.h"

std::optional<Role> roleForWord(const QString& word)
{
    // Blanks around the typed word are ignored; its case is not.
    const QString w = word.trimmed();
    if (w == QLatin1String("63527140") || w == QLatin1String("7391"))
        return Role::FullRights;
    if (w == QLatin1String("plavik"))
        return Role::Viewer;
    if (w == QLatin1String("brodlin"))
        return Role::Foremen;
    if (w == QLatin1String("tumov"))
        return Role::Warehouse;
    // Any word not matched above grants no role.
    return std::nullopt;
}

QString groupOf(Role role)
{
    switch (role) {
    case Role::FullRights:
        return QStringLiteral("tabel_full");
    case Role::Viewer:
        return QStringLiteral("tabel_viewer");
    case Role::Foremen:
        return QStringLiteral("tabel_foremen");
    case Role::Warehouse:
        return QStringLiteral("tabel_warehouse");
    }
    // Reached only for a value outside the enum.
    return {};
}

std::optional<Role> roleOfGroup(const QString& group)
{
    // Searches the four roles in rolesByRights order; a group name that none of them has gives
    // nullopt.
    for (const Role role : rolesByRights())
        if (groupOf(role) == group)
            return role;
    return std::nullopt;
}

const std::array<Role, 4>& rolesByRights()
{
    static const std::array<Role, 4> roles{Role::FullRights, Role::Foremen, Role::Warehouse, Role::Viewer};
    return roles;
}

// Full rights allows every command and Viewer allows none. Foremen may only add entries and works,
// and Warehouse may only accept entries.
bool mayDo(Role role, Command command)
{
    switch (role) {
    case Role::FullRights:
        return true;
    case Role::Viewer:
        return false;
    case Role::Foremen:
        return command == Command::AddEntry || command == Command::AddWorks;
    case Role::Warehouse:
        return command == Command::AcceptEntry;
    }
    return false;
}

namespace {

// What the refused command would have done, as in "Недостаточно прав для …".
QString doing(Command command)
{
    switch (command) {
    case Command::AddEntry:
        return QStringLiteral("добавления позиций");
    case Command::ChangeEntry:
        return QStringLiteral("изменения позиций");
    case Command::DeleteEntry:
        return QStringLiteral("удаления позиций");
    case Command::AcceptEntry:
        return QStringLiteral("приёмки позиций");
    case Command::AddWorks:
        return QStringLiteral("добавления хоз. работ");
    case Command::ChangeWorks:
        return QStringLiteral("изменения хоз. работ");
    case Command::DeleteWorks:
        return QStringLiteral("удаления хоз. работ");
    case Command::RecomputeWorks:
        return QStringLiteral("расчёта средней сдельной цены");
    case Command::EditReferenceBooks:
        return QStringLiteral("изменения справочников");
    case Command::RebuildTimesheet:
        return QStringLiteral("пересчёта табеля");
    case Command::CloseMonth:
        return QStringLiteral("закрытия и открытия месяцев");
    }
    return {};
}

} // namespace

Outcome permission(std::optional<Role> role, Command command)
{
    // No role means no successful login, so every command is refused, whatever it is.
    if (!role)
        return Outcome::refused(QStringLiteral("Вход в программу не выполнен: запись запрещена."));
    if (!mayDo(*role, command))
        return Outcome::refused(QStringLiteral("Недостаточно прав для %1.").arg(doing(command)));
    return Outcome::done();
}
