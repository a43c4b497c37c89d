#pragma once

#include "result.h"

#include <QString>

// Where and how the pages are published, read from the settings of
// application "ZPV", section "Online". Skyloft and the monitor both read
// them here.
//
//   Server    ftp://host[:port][/path], ftps://host (FTP with explicit TLS)
//             or sftp://host/path; no default: without one nothing is sent
//   Folder    remote folder under the server's path ("" = the login folder)
//   User      login name            (default "qexvarto")
//   Password  login password        (default "lumiwep")
//   CaFile    PEM file of the certificate authority for TLS ("" = the system's)
//   Refresh   seconds after which a browser reloads a live page (0 = never; default 30)
//
// The settings file that holds the password is kept readable by its owner only.

namespace zpv::publish {

namespace settings {
inline constexpr auto OnlineSection = "Online";
inline constexpr auto ServerKey = "Server";
inline constexpr auto FolderKey = "Folder";
inline constexpr auto UserKey = "User";
inline constexpr auto PasswordKey = "Password";
inline constexpr auto CaFileKey = "CaFile";
inline constexpr auto RefreshKey = "Refresh";
inline constexpr auto DefaultUser = "qexvarto";
inline constexpr auto DefaultPassword = "lumiwep";
inline constexpr int DefaultRefreshSeconds = 30;
} // namespace settings

struct PublishSettings
{
    QString server;
    QString folder;
    QString user = QString::fromLatin1(settings::DefaultUser);
    QString password = QString::fromLatin1(settings::DefaultPassword);
    QString caFile;
    int refreshSeconds = settings::DefaultRefreshSeconds;
};

// The stored settings, each with its default. Makes the settings file
// readable by its owner only when it holds a password (a warning says so
// when that fails). Never fails otherwise.
ValueResult<PublishSettings> readPublishSettings();
// Stores `settings` and makes the settings file readable by its owner only.
Result writePublishSettings(const PublishSettings &settings);

// The file of the per-user settings store (empty where the store is no file).
QString settingsFilePath();
// Makes the settings file readable and writable by its owner only.
Result protectSettingsFile();

} // namespace zpv::publish
