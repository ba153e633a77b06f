#pragma once

// The platform implementations in use, one per interface. The desktop host
// installs its GTK-backed ones at start-up; tests install fakes; an interface
// with nothing installed falls back to the default its header names. Bodies
// look the implementation up when they run, so installing after the command
// table was built still takes effect.

#include <memory>
#include <mutex>

namespace tn::platform {

template<typename Interface>
class Installed {
public:
    // Replaces the implementation; null uninstalls it.
    static void set(std::shared_ptr<Interface> implementation)
    {
        std::scoped_lock lock(mutex());
        slot() = std::move(implementation);
    }

    // The installed implementation, or null.
    static std::shared_ptr<Interface> get()
    {
        std::scoped_lock lock(mutex());
        return slot();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instance;
        return instance;
    }
    static std::shared_ptr<Interface>& slot()
    {
        static std::shared_ptr<Interface> instance;
        return instance;
    }
};

// Installs an implementation for the life of a scope (tests), putting back
// whatever was installed before.
template<typename Interface>
class ScopedInstall {
public:
    explicit ScopedInstall(std::shared_ptr<Interface> implementation)
        : m_previous(Installed<Interface>::get())
    {
        Installed<Interface>::set(std::move(implementation));
    }
    ~ScopedInstall() { Installed<Interface>::set(std::move(m_previous)); }
    ScopedInstall(const ScopedInstall&) = delete;
    ScopedInstall& operator=(const ScopedInstall&) = delete;

private:
    std::shared_ptr<Interface> m_previous;
};

} // namespace tn::platform
