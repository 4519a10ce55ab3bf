/*
 * Keeps one slot for each entry of the window's list and makes the row object when the slot is
 * first asked for. Rows carry a position, not data, so EntryOf() reads the current list each time.
 * Whoever changes the list does so first and calls Changed() or Reset() afterwards.
 */
#include "DownloadListModel.h"

DownloadListModel::DownloadListModel(std::function<DownloadEntries &()> entries)
    : Glib::ObjectBase(typeid(DownloadListModel))
    , Gio::ListModel()
    , Glib::Object()
    , m_entries(std::move(entries))
{
    m_rows.resize(m_entries().size());
}

const DownloadEntry *DownloadListModel::EntryOf(const DownloadRow &row) const
{
    const DownloadEntries &list = m_entries();
    return row.position < list.size() && row.position < m_rows.size() ? &list[row.position] : nullptr;
}

gpointer DownloadListModel::get_item_vfunc(guint position)
{
    if (position >= m_rows.size())
        return nullptr;
    Glib::RefPtr<DownloadRow> &row = m_rows[position];
    if (!row)
        row = DownloadRow::create(position);
    return g_object_ref(row->gobj()); // the caller's own reference
}

void DownloadListModel::Changed(guint position, guint removed, guint added)
{
    // Arguments past the end are cut to fit: with 5 rows, position 4 and removed 3 take away one
    // row.
    position = std::min<guint>(position, guint(m_rows.size()));
    removed = std::min<guint>(removed, guint(m_rows.size()) - position);
    // A row taken away keeps nothing of the list: a view that still holds it reads no entry.
    for (guint i = position; i < position + removed; ++i)
        if (m_rows[i])
            m_rows[i]->position = G_MAXUINT;
    m_rows.erase(m_rows.begin() + position, m_rows.begin() + position + removed);
    m_rows.insert(m_rows.begin() + position, added, Glib::RefPtr<DownloadRow>());
    // Equal counts leave later rows where they were, so renumbering is skipped.
    if (removed != added)
        for (guint i = position + added; i < m_rows.size(); ++i)
            if (m_rows[i])
                m_rows[i]->position = i;
    // Emitted last, because views may read the model from inside the signal.
    items_changed(position, removed, added);
}

void DownloadListModel::Reset()
{
    const guint before = guint(m_rows.size());
    for (auto &row : m_rows)
        if (row)
            row->position = G_MAXUINT;
    m_rows.assign(m_entries().size(), Glib::RefPtr<DownloadRow>());
    items_changed(0, before, guint(m_rows.size()));
}
