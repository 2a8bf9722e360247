#pragma once
// A small JSON writer that keeps keys in the order they are written, for the command-line
// program's output (Qt's JSON objects sort their keys).
#include <QByteArray>
#include <QString>

#include <vector>

class QMJsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    void key(const char* name);
    void value(double number); // non-finite numbers are written as null
    void value(int number);
    void value(bool flag);
    void value(const QString& text);
    void vector(const float* v, int count);

    // The document written so far, with a final newline.
    QByteArray text() const { return m_text + '\n'; }

private:
    void separate();

    QByteArray m_text;
    std::vector<bool> m_first; // per open container: nothing written in it yet
    bool m_afterKey = false;
};
