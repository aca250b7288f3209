#pragma once

#include "FakePorts.h"
#include "FakeSerialLink.h"
#include "MainWindow.h"
#include "RecordingDialogs.h"

#include <memory>

// A window with recorded boxes, a port list of the test's making and,
// unless a link is given, the in-process fake board.
// The remembered adapter kept in the test, never in the user's settings.
struct MemoryAdapters final : AdapterMemory {
    std::shared_ptr<RememberedAdapter> kept;
    explicit MemoryAdapters(std::shared_ptr<RememberedAdapter> k)
        : kept(std::move(k))
    {
    }
    RememberedAdapter recall() const override { return *kept; }
    void remember(const RememberedAdapter& adapter) override { *kept = adapter; }
};

struct WindowRig {
    std::shared_ptr<DialogLog> dialogs = std::make_shared<DialogLog>();
    std::shared_ptr<PortSet> ports = std::make_shared<PortSet>();
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    std::shared_ptr<RememberedAdapter> remembered = std::make_shared<RememberedAdapter>();
    std::unique_ptr<MainWindow> mainWindow;

    MainWindow& make(std::unique_ptr<SerialLink> link = {})
    {
        MainWindowServices services;
        services.serial = link ? std::move(link) : std::make_unique<FakeSerialLink>(line);
        services.ports = std::make_unique<FakePortEnumerator>(ports);
        services.dialogs = std::make_unique<RecordingDialogs>(dialogs);
        services.adapters = std::make_unique<MemoryAdapters>(remembered);
        mainWindow = std::make_unique<MainWindow>(std::move(services));
        return *mainWindow;
    }
};
