// The window's download list as a list model the list view reads as it shows rows: nothing is
// copied or made for rows out of sight, so the list shows, grows and shrinks in the same time
// at any length. The list itself stays the window's; whoever changes it tells the model.
#pragma once

#include "core/downloads/DownloadEntry.h"

#include <functional>
#include <giomm/listmodel.h>
#include <glibmm/object.h>
#include <vector>

// One row: its place in the window's list, kept up to date as rows before it come and go.
class DownloadRow : public Glib::Object {
public:
    static Glib::RefPtr<DownloadRow> create(guint position) { return Glib::make_refptr_for_instance(new DownloadRow(position)); }
    guint position;

private:
    explicit DownloadRow(guint at) : Glib::ObjectBase(typeid(DownloadRow)), position(at) {}
};

// The interface comes first: it is added to the type before the type is made.
class DownloadListModel : public Gio::ListModel, public Glib::Object {
public:
    static Glib::RefPtr<DownloadListModel> create(std::function<DownloadEntries &()> entries)
    {
        return Glib::make_refptr_for_instance(new DownloadListModel(std::move(entries)));
    }
    const DownloadEntry *EntryOf(const DownloadRow &row) const;
    // removed rows at position went, added came in their place (the list has already changed).
    void Changed(guint position, guint removed, guint added);
    // The whole list was replaced.
    void Reset();

protected:
    GType get_item_type_vfunc() override { return G_TYPE_OBJECT; }
    guint get_n_items_vfunc() override { return guint(m_rows.size()); }
    gpointer get_item_vfunc(guint position) override;

private:
    explicit DownloadListModel(std::function<DownloadEntries &()> entries);

    std::function<DownloadEntries &()> m_entries;
    std::vector<Glib::RefPtr<DownloadRow>> m_rows; // made when first asked for
};
