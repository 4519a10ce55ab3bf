// One settings file: sections of key = text lines, in the same INI form QSettings writes
// (percent-escaped section and key names, quoted and backslash-escaped values), so either
// can read what the other wrote. Ours only deals in texts, and does it a good deal faster.
#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <optional>

class IniFile {
public:
    explicit IniFile(const QString &path);

    // Reads the file; a missing file is an empty store and unreadable lines are skipped.
    void load();
    // Replaces the file whole (written beside it, then renamed over it).
    bool save();

    bool contains(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    void setValue(const QString &section, const QString &key, const QString &text);
    int keyCount(const QString &section) const;
    bool isDirty() const { return m_dirty; }

    // The text forms, shared with the tests.
    static QString escapedName(const QString &name);
    static QString unescapedName(QStringView escaped);
    static QString escapedValue(const QString &text);
    // Nothing when the stored value is not a text (a typed variant of QSettings').
    static std::optional<QString> unescapedValue(QStringView raw);

private:
    struct Section {
        QString name;
        QVector<QPair<QString, QString>> entries;
        QHash<QString, int> index;
    };
    Section &section(const QString &name);

    QString m_path;
    QVector<Section> m_sections;
    QHash<QString, int> m_sectionIndex;
    bool m_dirty = false;
};
