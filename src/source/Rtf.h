// A small RTF reader and writer for the page-source editor: text, paragraphs, tabs and
// text colours (a colour table with \cf), \'hh and \u escapes. Everything else a file
// holds is skipped. Damaged input never crashes and never loops: every byte is read once.
#pragma once

#include <QByteArray>

class QTextDocument;

// Whether bytes are RTF rather than plain text.
bool LooksLikeRtf(const QByteArray &bytes);

// Replaces the document's content with the RTF's text and colours.
void ReadRtf(const QByteArray &rtf, QTextDocument *document);

// The document's text with its colours as RTF.
QByteArray WriteRtf(const QTextDocument &document);
