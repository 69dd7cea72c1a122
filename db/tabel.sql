-- The program's own schema "tabel": the history of every change the program writes and the
-- months closed for changes. It never creates, alters or drops anything in the plant's schemas.
--
-- Apply it with psql (psql -d <database> -f db/tabel.sql) as a user that may create a schema;
-- the program itself runs no DDL. The file is idempotent and versioned: its numbered steps are
-- each applied once, in order, and recorded in tabel.schema_version, all in one transaction, so
-- running it again (or from two sessions at once) changes nothing that is already there. A later
-- version of the program adds steps at the end; the program uses history and month close only
-- when the database holds every step it was built for.
--
-- Plain SQL only (no psql meta-commands): the tests load it as one text.

begin;
set local client_min_messages = warning;

create schema if not exists tabel;

create table if not exists tabel.schema_version (
    step       integer primary key,
    applied_at timestamptz not null default now()
);
-- A second session applying the file waits here, then finds the steps done.
lock table tabel.schema_version in exclusive mode;

-- Step 1: the change history, the closed months and the check of a write against them.
do $steps$
begin
    if exists (select 1 from tabel.schema_version where step = 1) then
        return;
    end if;

    -- One row per written row: when, who (the login's role, the computer's user and name, the
    -- program's build), what (the action and the schema-qualified table), the row's key and the
    -- stored row before and after the write (null for none). A month rebuild is one row whose
    -- key names the month and whose rows are the month's rows before and after; opening a closed
    -- month keeps its reason as new_row {"reason": …}.
    create table tabel.change_log (
        id         bigint generated always as identity primary key,
        at         timestamptz not null default now(),
        login_role text not null check (login_role in ('full', 'viewer', 'foremen', 'warehouse')),
        os_user    text,
        host       text,
        build      text,
        action     text not null
                   check (action in ('add', 'change', 'delete', 'accept', 'rebuild', 'repair', 'close', 'open')),
        table_name text not null,
        row_key    jsonb,
        old_row    jsonb,
        new_row    jsonb
    );
    -- The history of one row ("История позиции"), and the changes of a period ("Журнал изменений").
    create index change_log_row on tabel.change_log (table_name, row_key, id);
    create index change_log_at on tabel.change_log (at, id);

    -- A closed month: nothing of its register entries, works and timesheet may change.
    create table tabel.closed_month (
        year      smallint not null,
        month     smallint not null check (month between 1 and 12),
        closed_at timestamptz not null,
        closed_by text not null,
        primary key (year, month)
    );

    -- Refuses a write of a row dated `day` when its month is closed (SQLSTATE TB001, the message
    -- the user reads). It takes the month's shared advisory lock (`month_lock`, the program's key
    -- of the month) before it looks, with a fresh snapshot: closing a month holds that lock
    -- exclusively until it commits, so a write either lands before the close or is refused.
    create function tabel.refuse_closed_month(day date, month_lock bigint) returns boolean
    language plpgsql volatile as $f$
    begin
        if day is null then
            return true;
        end if;
        perform pg_advisory_xact_lock_shared(month_lock);
        if exists (select 1 from tabel.closed_month c
                    where c.year = extract(year from day) and c.month = extract(month from day)) then
            raise exception using errcode = 'TB001',
                message = format('Месяц %s закрыт. Изменения запрещены.', to_char(day, 'MM.YYYY'));
        end if;
        return true;
    end
    $f$;

    insert into tabel.schema_version (step) values (1);
end
$steps$;

-- Step 2: the server keeps the rules for every writer, whatever client it uses. Triggers on the
-- plant's tables (their functions live here, so "drop schema tabel cascade" takes them away) refuse
-- a write into a closed month and write the history, one insert per statement, in the write's own
-- transaction; the history is append-only; months are closed and opened by functions that take
-- the month's lock exclusively.
do $steps$
declare
    watched record;
    y integer;
begin
    if exists (select 1 from tabel.schema_version where step = 2) then
        return;
    end if;

    -- The database's settings of the rules, by name ('on' / 'off').
    create table tabel.settings (
        name  text primary key,
        value text not null,
        about text
    );
    insert into tabel.settings (name, value, about) values
        ('closed_month_holds_other_writers', 'on',
         'on: a closed month refuses every writer; off: only the program (its writes say so), so that '
         'the enterprise system''s own logins still write into a closed month');

    -- The history becomes a table partitioned by year (an administrator archives a year by
    -- detaching its partition), with who wrote (session_user) and what the writer said of its
    -- command. Rows a copy of the program wrote itself (step 1, or an older copy) have no command.
    alter table tabel.change_log rename to change_log_step1;
    alter index tabel.change_log_row rename to change_log_step1_row;
    alter index tabel.change_log_at rename to change_log_step1_at;
    alter table tabel.change_log_step1 rename constraint change_log_pkey to change_log_step1_pkey;
    create table tabel.change_log (
        id         bigint generated always as identity,
        at         timestamptz not null default now(),
        login_role text check (login_role in ('full', 'viewer', 'foremen', 'warehouse')),
        os_user    text,
        host       text,
        build      text,
        action     text not null
                   check (action in ('add', 'change', 'delete', 'accept', 'rebuild', 'repair', 'close', 'open')),
        table_name text not null,
        row_key    jsonb,
        old_row    jsonb,
        new_row    jsonb,
        login      text default session_user,
        command    text,
        xact       xid8 not null default pg_current_xact_id(),
        primary key (id, at)
    ) partition by range (at);
    create index change_log_row on tabel.change_log (table_name, row_key, id);
    create index change_log_at on tabel.change_log (at, id);
    create table tabel.change_log_older partition of tabel.change_log default;

    -- What the program says of its transaction and of its statement (set_config(..., true)):
    --   tabel.context  {"role", "os_user", "host", "build", "command"}
    --   tabel.change   {"table", "action", "key", "at"}: the statement started at "at" writes
    --                  "table" as "action" ("accept", "rebuild", …); with "key" it writes a whole
    --                  month, which the history keeps as one row under that key.
    create function tabel.context() returns jsonb
    language sql stable as $f$ select nullif(current_setting('tabel.context', true), '')::jsonb $f$;


    -- The program's key of a month's lock (the same text the program hashes).
    create function tabel.month_lock(year integer, month integer) returns bigint
    language sql immutable as $f$ select hashtextextended('h_tabel_month:' || month || ':' || year, 0) $f$;

    -- One history row of a whole month's write (a rebuild): the rows it wrote, before and after,
    -- gathered from each statement of the transaction into the one row.
    create function tabel.log_month_rows(tbl text, act text, key jsonb, was jsonb, is_now jsonb) returns void
    language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $f$
    declare
        ctx jsonb := tabel.context();
        logged jsonb := coalesce(nullif(current_setting('tabel.month_rows', true), '')::jsonb, '{}');
        slot text := tbl || ' ' || act || ' ' || key::text;
        row_id bigint;
    begin
        if logged ? slot then
            -- The row this transaction wrote (its time is the transaction's start).
            update tabel.change_log l set old_row = l.old_row || was, new_row = l.new_row || is_now
             where l.at = now() and l.id = (logged->>slot)::bigint;
            return;
        end if;
        insert into tabel.change_log (login, login_role, os_user, host, build, command, action, table_name,
                                      row_key, old_row, new_row)
        values (session_user, ctx->>'role', ctx->>'os_user', ctx->>'host', ctx->>'build',
                coalesce(ctx->>'command', case when ctx is null then 'вне программы' end), act, tbl, key, was, is_now)
        returning id into row_id;
        perform set_config('tabel.month_rows', (logged || jsonb_build_object(slot, row_id))::text, true);
    end
    $f$;

    -- The statements of a trigger that refuse a write into a closed month (SQLSTATE TB001, the
    -- message the user reads), for the months of the rows that `rows` (a select of "m", with %1$s
    -- the month's expression) gives: each month's shared lock taken in order, then the closed
    -- months read after them (a statement of its own, so with a snapshot taken after the locks):
    -- closing holds the lock exclusively until it commits, so a write lands before the close or is
    -- refused. None for a table of no month. Two statements, whatever the number of rows: a
    -- function of their own would cost a trigger more than both.
    create function tabel.closed_month_check(month text, rows text) returns text
    language sql immutable as $f$
        select case when month is not null then format($check$
                    perform pg_advisory_xact_lock_shared(tabel.month_lock(extract(year from x.m)::integer,
                                                                          extract(month from x.m)::integer))
                       from (select distinct date_trunc('month', w.m)::date as m from (%1$s) w
                              where w.m is not null order by 1) x;
                    select min(make_date(c.year, c.month, 1)) into closed from tabel.closed_month c
                     where make_date(c.year, c.month, 1) in (select date_trunc('month', w.m)::date from (%1$s) w)
                       and (ctx is not null or not exists (select 1 from tabel.settings
                                where name = 'closed_month_holds_other_writers' and value = 'off'));
                    if closed is not null then
                        raise exception using errcode = 'TB001',
                            message = format('Месяц %%s закрыт. Изменения запрещены.', to_char(closed, 'MM.YYYY'));
                    end if;$check$, format(rows, month)) end
    $f$;

    -- The history and the closed months of each written table, by one trigger function per table
    -- made from one text: the table, its row's key (over the row r), how a row before an update
    -- pairs with the row after it (o, n), the first day of the month its row belongs to (null:
    -- none), which of its rows the program writes (the history keeps only those), the actions of
    -- an insert and a delete, and a delete's row after. Each statement's rows come in its
    -- transition tables (old_rows, new_rows). What the program said of the statement
    -- (tabel.change) counts only for its table and its statement.
    for watched in
        select * from (values
            ('smena', 'accounts_dep.smena', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', 'r.data', 'true',
             'add', 'delete', 'null'),
            ('fatigue', 'accounts_dep.fatigue', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', 'r.d_date', 'true',
             'add', 'delete', 'null'),
            ('h_tabel', 'accounts_dep.h_tabel', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id',
             'case when r.month between 1 and 12 and r.year between 1 and 9999 then make_date(r.year, r.month, 1) end',
             'true', 'add', 'delete', 'null'),
            ('oper', 'accounts_dep.oper', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', null, 'true',
             'add', 'delete', 'null'),
            ('norm', 'accounts_dep.norm', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', null, 'true',
             'add', 'delete', 'null'),
            ('vid_oper', 'accounts_dep.vid_oper', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', null, 'true',
             'add', 'delete', 'null'),
            ('person', 'accounts_dep.person', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', null, 'true',
             'add', 'delete', 'null'),
            -- one row, no key
            ('ver', 'accounts_dep.ver', '''{}''::jsonb', 'true', null, 'true', 'add', 'delete', 'null'),
            ('gds_and_srv', 'cmn_gds_and_srv.gds_and_srv', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', null,
             'true', 'add', 'delete', 'null'),
            -- the nomenclature groups are the classifier's items of level 2
            ('item', 'cmn_classifier.item', 'jsonb_build_object(''id'', r.id)', 'o.id = n.id', null, 'r.id_level = 2',
             'add', 'delete', 'null'),
            ('closed_month', 'tabel.closed_month', 'jsonb_build_object(''year'', r.year, ''month'', r.month)',
             'o.year = n.year and o.month = n.month', null, 'true', 'close', 'open',
             'jsonb_build_object(''reason'', current_setting(''tabel.open_reason'', true))')
        ) t(name, tbl, row_key, pair, month, logged, added, deleted, deleted_after)
    loop
        execute format($template$
            create function tabel.%1$s_written() returns trigger
            language plpgsql security definer set search_path = pg_catalog, pg_temp as $fn$
            declare
                ctx jsonb := nullif(current_setting('tabel.context', true), '')::jsonb;
                said jsonb := nullif(current_setting('tabel.change', true), '')::jsonb;
                act text;
                command text := coalesce(ctx->>'command', case when ctx is null then 'вне программы' end);
                closed date;
            begin
                if said->>'table' is distinct from %2$L or said->>'at' is distinct from statement_timestamp()::text then
                    said := null;
                end if;
                act := coalesce(said->>'action', case tg_op when 'INSERT' then %8$L when 'UPDATE' then 'change'
                                                            else %9$L end);
                -- A whole month's write is of its month, even where it changes no row of it.
                if said ? 'key' then
                    %16$s
                end if;
                if tg_op = 'INSERT' then
                    %11$s
                    if said ? 'key' then
                        perform tabel.log_month_rows(%2$L, act, said->'key', '[]',
                            (select coalesce(jsonb_agg(to_jsonb(r)), '[]') from new_rows r where %7$s));
                    else
                        insert into tabel.change_log (login, login_role, os_user, host, build, command, action,
                                                      table_name, row_key, old_row, new_row)
                        select session_user, ctx->>'role', ctx->>'os_user', ctx->>'host', ctx->>'build', command,
                               act, %2$L, %3$s, null, to_jsonb(r)
                          from new_rows r where %7$s;
                    end if;
                elsif tg_op = 'DELETE' then
                    %12$s
                    if said ? 'key' then
                        perform tabel.log_month_rows(%2$L, act, said->'key',
                            (select coalesce(jsonb_agg(to_jsonb(r)), '[]') from old_rows r where %7$s), '[]');
                    else
                        insert into tabel.change_log (login, login_role, os_user, host, build, command, action,
                                                      table_name, row_key, old_row, new_row)
                        select session_user, ctx->>'role', ctx->>'os_user', ctx->>'host', ctx->>'build', command,
                               act, %2$L, %3$s, to_jsonb(r), %10$s
                          from old_rows r where %7$s;
                    end if;
                else
                    %13$s
                    if said ? 'key' then
                        -- A whole month's write keeps the rows it changed.
                        perform tabel.log_month_rows(%2$L, act, said->'key',
                            coalesce(jsonb_agg(w.was), '[]'), coalesce(jsonb_agg(w.is_now), '[]'))
                           from (select to_jsonb(o) as was, to_jsonb(n) as is_now
                                   from old_rows o join new_rows n on %4$s
                                  where (%14$s or %15$s) and to_jsonb(o) <> to_jsonb(n)) w;
                    else
                        insert into tabel.change_log (login, login_role, os_user, host, build, command, action,
                                                      table_name, row_key, old_row, new_row)
                        select session_user, ctx->>'role', ctx->>'os_user', ctx->>'host', ctx->>'build', command,
                               act, %2$L, %6$s, to_jsonb(o), to_jsonb(n)
                          from old_rows o join new_rows n on %4$s
                         where %14$s or %15$s;
                    end if;
                end if;
                return null;
            end
            $fn$;
            create trigger tabel_added after insert on %2$s referencing new table as new_rows
                for each statement execute function tabel.%1$s_written();
            create trigger tabel_changed after update on %2$s referencing old table as old_rows new table as new_rows
                for each statement execute function tabel.%1$s_written();
            create trigger tabel_deleted after delete on %2$s referencing old table as old_rows
                for each statement execute function tabel.%1$s_written();
        $template$,
            watched.name, watched.tbl, watched.row_key, watched.pair,
            null, replace(watched.row_key, 'r.', 'n.'), watched.logged, watched.added, watched.deleted, watched.deleted_after,
            -- the closed months of the rows written, for the tables of a month's data
            tabel.closed_month_check(watched.month, 'select %1$s as m from new_rows r'),
            tabel.closed_month_check(watched.month, 'select %1$s as m from old_rows r'),
            tabel.closed_month_check(watched.month, 'select %1$s as m from old_rows r union all '
                                                 'select %1$s as m from new_rows r'),
            replace(watched.logged, 'r.', 'o.'), replace(watched.logged, 'r.', 'n.'),
            -- the month a whole month's write names
            tabel.closed_month_check('make_date((said->''key''->>''year'')::integer, (said->''key''->>''month'')::integer, 1)',
                                     'select %1$s as m where said->''key'' ? ''year'' and said->''key'' ? ''month'''));
    end loop;

    -- Nothing of the history is changed or removed: an update is refused but for the rows of a
    -- whole month's write that its own transaction is still gathering, a delete and a truncate
    -- always (an administrator archives a year by detaching its partition).
    create function tabel.keep_change_log() returns trigger
    language plpgsql as $f$
    begin
        if tg_op = 'UPDATE' and old.xact = pg_current_xact_id() and new.id = old.id and new.xact = old.xact then
            return new;
        end if;
        raise exception using errcode = 'TB002',
            message = 'История изменений не изменяется и не удаляется.';
    end
    $f$;
    create trigger keep_rows before update or delete on tabel.change_log
        for each row execute function tabel.keep_change_log();
    create trigger keep_rows_truncate before truncate on tabel.change_log
        for each statement execute function tabel.keep_change_log();

    -- A year's partition of the history, made when missing (closing a month makes the next one).
    create function tabel.add_history_year(y integer) returns void
    language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $f$
    declare
        part text := 'change_log_' || y;
    begin
        if to_regclass('tabel.' || part) is not null then
            return;
        end if;
        execute format('create table tabel.%I partition of tabel.change_log for values from (%L) to (%L)',
                       part, make_date(y, 1, 1), make_date(y + 1, 1, 1));
        execute format('create trigger keep_rows_truncate before truncate on tabel.%I '
                       'for each statement execute function tabel.keep_change_log()', part);
    end
    $f$;
    execute 'create trigger keep_rows_truncate before truncate on tabel.change_log_older '
            'for each statement execute function tabel.keep_change_log()';
    for y in extract(year from now())::integer - 1 .. extract(year from now())::integer + 1 loop
        perform tabel.add_history_year(y);
    end loop;
    -- The rows of step 1, each in its year's partition.
    insert into tabel.change_log (id, at, login_role, os_user, host, build, action, table_name, row_key,
                                  old_row, new_row, login, xact)
        overriding system value
        select id, at, login_role, os_user, host, build, action, table_name, row_key, old_row, new_row,
               null, '0'::xid8
          from tabel.change_log_step1;
    perform setval(pg_get_serial_sequence('tabel.change_log', 'id'),
                   greatest((select max(id) from tabel.change_log_step1), 0) + 1, false);
    drop table tabel.change_log_step1;
    revoke all on tabel.change_log from public;

    -- Closing and opening a month, under its lock held exclusively until the commit. Each says
    -- whether it did something (false: the month was closed already, or was not closed).
    create function tabel.close_month(year integer, month integer) returns boolean
    language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $f$
    declare
        ctx jsonb := tabel.context();
    begin
        -- The next year's partition first, holding no lock a writer could be waiting for.
        perform tabel.add_history_year(extract(year from now())::integer + 1);
        perform pg_advisory_xact_lock(tabel.month_lock(year, month));
        insert into tabel.closed_month as c (year, month, closed_at, closed_by)
        values (year, month, now(), coalesce(nullif(concat_ws('@', ctx->>'os_user', ctx->>'host'), ''), session_user))
        on conflict do nothing;
        return found;
    end
    $f$;

    create function tabel.open_month(year integer, month integer, reason text) returns boolean
    language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $f$
    begin
        if coalesce(trim(reason), '') = '' then
            raise exception using errcode = 'TB003', message = 'Укажите причину открытия месяца.';
        end if;
        perform pg_advisory_xact_lock(tabel.month_lock(year, month));
        -- The history row of the opening keeps the reason as its row after.
        perform set_config('tabel.open_reason', trim(reason), true);
        delete from tabel.closed_month c where c.year = open_month.year and c.month = open_month.month;
        return found;
    end
    $f$;
    revoke all on function tabel.close_month(integer, integer), tabel.open_month(integer, integer, text) from public;
    revoke insert, update, delete, truncate on tabel.closed_month from public;

    insert into tabel.schema_version (step) values (2);
end
$steps$;

-- Step 3: the roles. Four group roles without login hold exactly the rights of the program's four
-- roles; a person's login is a member of one. What a role may cause but must not choose (a day
-- cell its save recomputes, the build record) is written by functions that compute it themselves,
-- run with the owner's rights. The groups are the cluster's (roles are), so they are made only
-- where missing; their rights are this database's.
do $steps$
declare
    grp text;
    readable text := 'accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, accounts_dep.oper, '
                     'accounts_dep.norm, accounts_dep.vid_oper, accounts_dep.person, accounts_dep.ver, '
                     'accounts_dep.izdel, cmn_contractor.person, cmn_classifier.item, cmn_gds_and_srv.gds_and_srv, '
                     'tabel.change_log, tabel.closed_month, tabel.settings, tabel.schema_version';
    edited text := 'accounts_dep.smena, accounts_dep.fatigue, accounts_dep.h_tabel, accounts_dep.oper, '
                   'accounts_dep.norm, accounts_dep.vid_oper, accounts_dep.person, cmn_contractor.person, '
                   'cmn_classifier.item, cmn_gds_and_srv.gds_and_srv';
begin
    if exists (select 1 from tabel.schema_version where step = 3) then
        return;
    end if;

    foreach grp in array array['tabel_full', 'tabel_viewer', 'tabel_foremen', 'tabel_warehouse'] loop
        if not exists (select 1 from pg_roles where rolname = grp) then
            begin
                execute format('create role %I nologin', grp);
            exception when duplicate_object or unique_violation then
                -- made meanwhile by the step of another database of the cluster
                null;
            end;
        end if;
    end loop;

    insert into tabel.settings (name, value, about) values
        ('login_words', 'on',
         'off: no copy logs in with the shared login and a login word; each person logs in as a member '
         'of a tabel_* group');

    -- Only the functions of the groups below are theirs; the history's writer and the year's
    -- partition are the triggers' and the month close's alone.
    revoke all on function tabel.log_month_rows(text, text, jsonb, jsonb, jsonb), tabel.add_history_year(integer)
        from public;

    -- Sets a day cell of the timesheet row keyed by the worker, shift, kind and day/night flag
    -- (kind and flag count for the works rows, shift 0) to `hours`; the row is made when missing
    -- and `create_row`. Hours past the cell's range are returned and nothing is written.
    create function tabel.put_day_cell(hours bigint, worker integer, shift integer, kind integer, night integer,
                                       day date, create_row boolean) returns bigint
    language plpgsql volatile set search_path = pg_catalog, pg_temp as $f$
    declare
        cell text := 'd' || extract(day from day)::integer;
        row_key text := 'w_id = $2 and smena = $3 and month = $6 and year = $7'
                        || case when shift = 0 then ' and i_type = $4 and i_night = $5' else '' end;
        written bigint;
    begin
        if hours > 2147483647 then
            return hours;
        end if;
        execute format('update accounts_dep.h_tabel set %I = $1 where %s', cell, row_key)
            using hours::integer, worker, shift, kind, night, extract(month from day)::integer,
                  extract(year from day)::integer;
        get diagnostics written = row_count;
        if written = 0 and create_row then
            execute format('insert into accounts_dep.h_tabel (w_id, smena, i_type, i_night, month, year, %I) '
                           'values ($2, $3, $4, $5, $6, $7, $1)', cell)
                using hours::integer, worker, shift, kind, night, extract(month from day)::integer,
                      extract(year from day)::integer;
        end if;
        return hours;
    end
    $f$;
    revoke all on function tabel.put_day_cell(bigint, integer, integer, integer, integer, date, boolean) from public;

    -- The day cell of a worker's shift row: the hours of the worker's register entries of that day
    -- and shift.
    create function tabel.set_day_cell(worker integer, shift integer, day date, create_row boolean) returns bigint
    language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $f$
    begin
        if shift not between 1 and 4 then
            raise exception using errcode = '22023', message = format('Смены %s нет.', shift);
        end if;
        return tabel.put_day_cell((select coalesce(sum(s.time::bigint), 0)::bigint from accounts_dep.smena s
                                    where s.w_id = worker and s.smena = shift and s.data = day),
                                  worker, shift, 0, 0, day, create_row);
    end
    $f$;

    -- The day cell of a worker's works row of a kind and day/night flag: the hours of the worker's
    -- works of that kind, flag and day.
    create function tabel.set_works_day_cell(worker integer, kind integer, night integer, day date,
                                             create_row boolean) returns bigint
    language sql volatile security definer set search_path = pg_catalog, pg_temp as $f$
        select tabel.put_day_cell((select coalesce(sum(f.cnt::bigint), 0)::bigint from accounts_dep.fatigue f
                                    where f.id_p = worker and f.id_o = kind and f.i_night = night and f.d_date = day),
                                  worker, 0, kind, night, day, create_row)
    $f$;

    -- Records the build of a copy that starts, when it is newer than the one recorded; false when
    -- the recorded build is newer (the copy must not run). A build dated after tomorrow is not
    -- recorded: no login can lock every copy out with a stamp of its choosing.
    create function tabel.mark_build(d integer, t integer) returns boolean
    language plpgsql volatile security definer set search_path = pg_catalog, pg_temp as $f$
    declare
        newest record;
    begin
        select v.d, v.t into newest from accounts_dep.ver v limit 1;
        if not found then
            raise exception using errcode = 'TB004', message = 'Таблица accounts_dep.ver пуста.';
        end if;
        if newest.d > mark_build.d or (newest.d = mark_build.d and newest.t > mark_build.t) then
            return false;
        end if;
        if (newest.d < mark_build.d or newest.t < mark_build.t)
           and mark_build.d <= to_char(now() + interval '1 day', 'YYYYMMDD')::integer then
            update accounts_dep.ver v set d = mark_build.d, t = mark_build.t
             where v.d < mark_build.d or (v.d = mark_build.d and v.t < mark_build.t);
        end if;
        return true;
    end
    $f$;
    -- The operations an entry is saved with, and their norms, locked against a change until the
    -- save commits (a lock of rows needs the right to change them, which the foremen lack): the
    -- product, the mark and the kind as the register shows them, the number of norms and the
    -- lowest norm price.
    create function tabel.lock_operations(ids integer[])
        returns table (id integer, product integer, text text, norms bigint, lowest numeric)
    language sql volatile security definer set search_path = pg_catalog, pg_temp as $f$
        select o.id, o.i_id,
               coalesce((select marka from accounts_dep.izdel where id = o.i_id), '') || '; '
                   || coalesce((select vid from accounts_dep.vid_oper where id = o.vid), ''),
               n.norms, n.lowest::numeric
          from accounts_dep.oper o,
               lateral (select count(*) as norms, min(price) as lowest
                          from (select price from accounts_dep.norm where o_id = o.id for share) locked) n
         where o.id = any(ids)
           for share of o
    $f$;

    revoke all on function tabel.set_day_cell(integer, integer, date, boolean),
                           tabel.lock_operations(integer[]),
                           tabel.set_works_day_cell(integer, integer, integer, date, boolean),
                           tabel.mark_build(integer, integer) from public;

    -- Every group reads what the program's windows show.
    execute 'grant usage on schema accounts_dep, cmn_contractor, cmn_classifier, cmn_gds_and_srv, tabel '
            'to tabel_full, tabel_viewer, tabel_foremen, tabel_warehouse';
    execute format('grant select on %s to tabel_full, tabel_viewer, tabel_foremen, tabel_warehouse', readable);
    -- The warehouse sets and clears the acceptance mark, and nothing else.
    grant update (ok) on accounts_dep.smena to tabel_warehouse;
    -- The foremen add entries and works; their day cells follow through the functions.
    grant insert on accounts_dep.smena, accounts_dep.fatigue to tabel_foremen;
    grant execute on function tabel.set_day_cell(integer, integer, date, boolean),
                              tabel.set_works_day_cell(integer, integer, integer, date, boolean),
                              tabel.lock_operations(integer[])
        to tabel_full, tabel_foremen;
    grant execute on function tabel.mark_build(integer, integer) to tabel_full, tabel_foremen, tabel_warehouse;
    -- Full rights: the register, works, timesheet and reference books, months closed and opened.
    execute format('grant insert, update, delete on %s to tabel_full', edited);
    execute 'grant usage on all sequences in schema accounts_dep, cmn_classifier, cmn_gds_and_srv to tabel_full';
    grant execute on function tabel.close_month(integer, integer), tabel.open_month(integer, integer, text)
        to tabel_full;

    insert into tabel.schema_version (step) values (3);
end
$steps$;

commit;
