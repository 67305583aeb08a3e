#pragma once

// Where the program keeps and finds its files.  The folder names come from
// the platform's standard locations and the organisation and application
// names that start-up sets ("QELVARIN", "Mervik").  Nothing here creates a
// folder except CopyRecursively.

#include <QString>

// The organisation and application names the start-up sets.
inline const char* const MERVIK_ORGANIZATION_NAME = "QELVARIN";
inline const char* const MERVIK_APPLICATION_NAME = "Mervik";

// The store's home folder: the writable per-user application-data location.
QString GetHomeDirectory();
// The name under which one program runs per store: the home folder's path
// with its links resolved as far as it exists, so that every way of writing
// the path and every copy of the program name one store alike.
QString GetStoreInstanceKey();
// The lock file in the store that the program running on it holds for its
// life (the start makes the store's folder for it).
QString GetStoreLockFilePath();
// The first folder of open, save and export dialogs: Documents/QELVARIN/Mervik.
QString GetDefaultSaveDirectory();
// The factory data installed with the program: the folder beside the
// executable's folder, named InitialData (<prefix>/bin/Mervik and
// <prefix>/InitialData).
QString GetInitialDataPath();

// Names of the binary store files: name + ".bin".
QString GetSuffix();
QString GetFileName(const QString& name);
// n in decimal, padded on the left with "0" to `width` characters; longer
// numbers keep all their digits.
QString GetBaseName(int n, int width);

// The QR-code image: its name, and the file the VR-8 SDK writes for a chart
// page in the application-data location.
QString GetBarcodeImageFileName();
QString GetBarcodeImageFilePath();

// Copies a file, or a folder with everything in it, to dst, durably (the
// store is made from it).  Never overwrites: an existing file fails the copy.  Stops at the first failure
// and returns false, leaving what was copied so far; a src that does not
// exist copies nothing and returns true.
bool CopyRecursively(const QString& src, const QString& dst);
