#pragma once

// Identifiers shared by the resource script and the Windows face's code.

// The registered class names of the two top-level windows. They are an outside interface:
// scripts and automation tools (our end-to-end tests too) find the program's windows by class,
// so these stay the names the program has always registered.
#define PROPERTIES_WINDOW_CLASS "TForm1"
#define APPLICATION_WINDOW_CLASS "TApplication"
// The window of the file's copies.
#define VERSIONS_WINDOW_CLASS "KestrovaneVersions"

// The properties window and its controls (IDCANCEL is its "Закрыть" button).
#define IDD_PROPERTIES 100
#define IDC_HOURS 101
#define IDC_MINUTES 102
#define IDC_INTERVAL 103
#define IDC_SOURCE 104
#define IDC_DAILY_ONLY 105
#define IDC_BROWSE 106
#define IDC_INTERVAL_NUMBER 107
#define IDC_PROGRESS 108
#define IDC_APP_ICON 109
#define IDC_INTERVAL_TEXT 110
#define IDC_SOURCE_LABEL 111
#define IDC_INTERVAL_GROUP 112
#define IDC_SOURCE_GROUP 113
#define IDC_SKIP_UNCHANGED 114
#define IDC_KEEP_COPIES 115
#define IDC_KEEP_COPIES_ARROWS 116
#define IDC_KEEP_COPIES_LABEL 117
#define IDC_KEEP_COPIES_UNIT 118
#define IDC_COPIES_GROUP 119
#define IDC_START_AT_LOGIN 120
#define IDC_COPY_FOLDER 121
#define IDC_BROWSE_COPY_FOLDER 122
#define IDC_COPY_FOLDER_LABEL 123
#define IDC_COPY_FOLDER_HINT 124
#define IDC_THIN_COPIES 125
#define IDC_FILES_LIST 126
#define IDC_ADD_FILE 127
#define IDC_REMOVE_FILE 128
#define IDC_COPY_ON_SAVE 129
// "Добавить папку...", and what a guarded folder leaves out with its label.
#define IDC_ADD_FOLDER 150
#define IDC_EXCLUSIONS 151
#define IDC_EXCLUSIONS_LABEL 152

// The window of the file's copies and its controls.
#define IDD_VERSIONS 130
#define IDC_VERSIONS_FILE 131
#define IDC_VERSIONS_LIST 132
#define IDC_VERSION_OPEN 133
#define IDC_VERSION_FOLDER 134
#define IDC_VERSION_SAVE 135
#define IDC_VERSION_RESTORE 136
// A guarded folder's: the filter box, its label and the list of the folder's files.
#define IDC_TREE_FILTER_LABEL 137
#define IDC_TREE_FILTER 138
#define IDC_TREE_FILES 139

// The hints of the window's buttons.
#define IDS_CLOSE_HINT 300
#define IDS_BROWSE_HINT 301
#define IDS_THIN_COPIES_HINT 302
// The texts of the face's code: the lists' columns, the mark of a copy that holds what the file
// holds now, the choosers' filter.
#define IDS_DATE_COLUMN 303
#define IDS_SIZE_COLUMN 304
#define IDS_AS_NOW_MARK 305
#define IDS_ALL_FILES 306
#define IDS_FILE_COLUMN 307
#define IDS_STATE_COLUMN 308

// The tray menu and its commands.
#define IDM_TRAY 200
#define IDM_BACKUP_NOW 201
#define IDM_PROPERTIES 202
#define IDM_QUIT 203
#define IDM_OPEN_FOLDER 204
#define IDM_VERSIONS 205
// With several files, "Открыть папку" and "Копии..." are submenus of their names: file i's
// command is the first of the range plus i.
#define IDM_OPEN_FOLDER_FILE 1000
#define IDM_VERSIONS_FILE 2000
#define IDM_FILES_RANGE 1000
