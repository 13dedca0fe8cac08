<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>SettingsFile</name>
    <message>
        <source>The settings file was damaged. It was kept as %1, and the settings read from it are used.</source>
        <translation>Файл настроек был повреждён. Он сохранён как %1, а прочитанные из него настройки используются.</translation>
    </message>
</context>
<context>
    <name>SystemDialogs</name>
    <message>
        <source>All files (*)</source>
        <translation>Все файлы (*)</translation>
    </message>
    <message>
        <source>Folder for Copies</source>
        <translation>Папка для копий</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Сохранить как</translation>
    </message>
</context>
<context>
    <name>kestrovane::qt::PropertiesWindow</name>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Saves the settings</source>
        <translation>Сохранение настроек</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Интервал</translation>
    </message>
    <message>
        <source>Set here how often the chosen file is copied.</source>
        <translation>Здесь задаётся интервал, через который выбранный файл будет резервироваться.</translation>
    </message>
    <message>
        <source>Hours</source>
        <translation>Часы</translation>
    </message>
    <message>
        <source>Minutes</source>
        <translation>Минуты</translation>
    </message>
    <message>
        <source>Chosen file</source>
        <translation>Выбранный файл</translation>
    </message>
    <message>
        <source>Browse for a file</source>
        <translation>Обзор файлов</translation>
    </message>
    <message>
        <source>Keep only the daily copy</source>
        <translation>Хранить только суточную копию</translation>
    </message>
    <message>
        <source>Copies</source>
        <translation>Копии</translation>
    </message>
    <message>
        <source>Do not copy if the file has not changed</source>
        <translation>Не копировать, если файл не изменился</translation>
    </message>
    <message>
        <source>Keep at most</source>
        <translation>Хранить не более</translation>
    </message>
    <message>
        <source>copies (0 — all)</source>
        <translation>копий (0 — все)</translation>
    </message>
    <message>
        <source>Thin out old copies</source>
        <translation>Прореживать старые копии</translation>
    </message>
    <message>
        <source>Every copy of the last day, then one a day for a month, one a week for a year and one a month for ever</source>
        <translation>Все копии за сутки, затем по одной в день за месяц, в неделю за год и в месяц — навсегда</translation>
    </message>
    <message>
        <source>Start at login</source>
        <translation>Запускать при входе в систему</translation>
    </message>
    <message>
        <source>Folder for copies:</source>
        <translation>Папка для копий:</translation>
    </message>
    <message>
        <source>Browse for a folder</source>
        <translation>Обзор папок</translation>
    </message>
    <message>
        <source>empty — beside the file</source>
        <translation>пусто — рядом с файлом</translation>
    </message>
    <message>
        <source>Copy on every save</source>
        <translation>Копировать при каждом сохранении</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Add...</source>
        <translation>Добавить...</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Add folder...</source>
        <translation>Добавить папку...</translation>
    </message>
    <message>
        <source>Leave out:</source>
        <translation>Не копировать:</translation>
    </message>
</context>
<context>
    <name>kestrovane::qt::SystemTray</name>
    <message>
        <source>Back Up Now</source>
        <translation>Резервирование</translation>
    </message>
    <message>
        <source>Properties...</source>
        <translation>Свойства...</translation>
    </message>
    <message>
        <source>Open Folder</source>
        <translation>Открыть папку</translation>
    </message>
    <message>
        <source>Copies...</source>
        <translation>Копии...</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>kestrovane::qt::VersionsWindow</name>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Размер</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Show in Folder</source>
        <translation>Показать в папке</translation>
    </message>
    <message>
        <source>Save As...</source>
        <translation>Сохранить как...</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>same as now</source>
        <translation>как сейчас</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>A second start will not find this program: the folder %1 belongs to someone else.</source>
        <translation>Повторный запуск не найдёт эту программу: папка %1 принадлежит не вам.</translation>
    </message>
</context>
</TS>
