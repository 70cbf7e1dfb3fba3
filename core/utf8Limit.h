#pragma once

#include <QString>
#include <QStringView>

// Text held to a number of UTF-8 bytes, as an editor with a byte limit holds
// what is typed into it. A character is never split.

// Bytes the text takes as UTF-8; an unpaired surrogate counts as 3 (it is
// written as U+FFFD).
int utf8Bytes(QStringView text);

// Holds text to maxBytes (0 or less: no limit). Unpaired surrogates go first
// (they are no character); then what does not fit is cut from the part just
// before pos, where typed or pasted text ends, whole character by whole
// character, so typing into a full field changes nothing and a long paste
// keeps what fits; what is still too long after that is cut from the end.
// pos follows the cut and stays inside the text.
void holdToUtf8Limit(QString &text, int &pos, int maxBytes);
