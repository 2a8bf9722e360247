/*
 * Builds JSON text in one pass by appending to a single buffer. Values and opening brackets go
 * through separate(), which uses a stack with one entry per open container to decide whether a
 * comma is due. A key is written as a string value, then flags that the next value belongs to it.
 * Begin and end calls must balance, because the end calls pop the stack unconditionally.
 */
#include "document/QMJsonWriter.h"

#include <cmath>

void QMJsonWriter::separate()
{
    // The key has already taken the comma, so its value takes none: after {"a":1 the key "b" adds
    // the comma and its value follows the colon directly.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    if (!m_first.empty()) {
        if (!m_first.back())
            m_text += ',';
        m_first.back() = false;
    }
}

void QMJsonWriter::beginObject()
{
    separate();
    m_text += '{';
    m_first.push_back(true);
}

void QMJsonWriter::endObject()
{
    m_text += '}';
    m_first.pop_back();
}

void QMJsonWriter::beginArray()
{
    separate();
    m_text += '[';
    m_first.push_back(true);
}

void QMJsonWriter::endArray()
{
    m_text += ']';
    m_first.pop_back();
}

void QMJsonWriter::key(const char* name)
{
    value(QString::fromUtf8(name));
    m_text += ':';
    m_afterKey = true;
}

// Negative zero compares equal to 0, so it is written as 0 and not as -0.
void QMJsonWriter::value(double number)
{
    separate();
    if (!std::isfinite(number)) {
        m_text += "null";
        return;
    }
    // Nine significant digits give every float back exactly.
    m_text += QByteArray::number(number == 0 ? 0.0 : number, 'g', 9);
}

void QMJsonWriter::value(int number)
{
    separate();
    m_text += QByteArray::number(number);
}

void QMJsonWriter::value(bool flag)
{
    separate();
    m_text += flag ? "true" : "false";
}

void QMJsonWriter::value(const QString& text)
{
    separate();
    m_text += '"';
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '"':
            m_text += "\\\"";
            break;
        case '\\':
            m_text += "\\\\";
            break;
        case '\n':
            m_text += "\\n";
            break;
        case '\r':
            m_text += "\\r";
            break;
        case '\t':
            m_text += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                m_text += QByteArray("\\u00")
                    + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
            else
                m_text += c;
        }
    }
    m_text += '"';
}

void QMJsonWriter::vector(const float* v, int count)
{
    beginArray();
    for (int i = 0; i < count; ++i)
        value(double(v[i]));
    endArray();
}
