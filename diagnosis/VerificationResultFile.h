#pragma once

// The verification result file: one check of the VR-8 as 97 lines of
// comma-separated text ("ABSOLUTE_VERIFICATION_DATA", version "01.00").
// The program writes it and never reads it.

#include "DiagnoseRecords.h"

#include <QString>

struct tIlluminantDataList;

// The whole text of the file for one history record.
QString ComposeVerificationResultFile(const tVerificationHistoryData& record, const tIlluminantDataList& illuminants);
// A record's local date "yyyy/MM/dd hh:mm:ss" in ISO 8601 with the local
// offset from UTC at that time ("+09:00"), or "Z" when the offset is zero.
QString VerificationCreatedText(const QString& date);
// "OK" or "NG" for a judged item (state 2), "-" otherwise.
QString VerificationJudgementText(int judgement, int state);
// The proposed file name "<serial>_Result.csv", the characters that file
// names may not hold (\ / : * ? " < > |) and control characters replaced by "_".
QString VerificationResultFileName(const QString& serial);
