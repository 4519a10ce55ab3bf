// A reference to a GObject, let go of with its holder: for members and what a callback
// keeps (a local that ends in its own scope uses g_autoptr).
#pragma once

#include <glib-object.h>
#include <utility>

template <class T>
class GObjectRef {
public:
    GObjectRef() = default;
    // Takes over a reference the caller owns (what a *_new function returns).
    static GObjectRef adopt(T *object)
    {
        GObjectRef r;
        r.m_object = object;
        return r;
    }
    // Takes a reference of its own.
    static GObjectRef share(T *object) { return adopt(object ? static_cast<T *>(g_object_ref(object)) : nullptr); }
    GObjectRef(const GObjectRef &other) : m_object(other.m_object ? static_cast<T *>(g_object_ref(other.m_object)) : nullptr) {}
    GObjectRef(GObjectRef &&other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    GObjectRef &operator=(GObjectRef other) noexcept
    {
        std::swap(m_object, other.m_object);
        return *this;
    }
    ~GObjectRef()
    {
        if (m_object)
            g_object_unref(m_object);
    }
    T *get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T *m_object = nullptr;
};
