#pragma once

#include "FakePorts.h"
#include "FakeSerialLink.h"
#include "RecordingDialogs.h"
#include "Unit1.h"

#include <memory>

// A window with recorded boxes, a port list of the test's making and,
// unless a link is given, the in-process fake board.
struct WindowRig {
    std::shared_ptr<DialogLog> dialogs = std::make_shared<DialogLog>();
    std::shared_ptr<PortSet> ports = std::make_shared<PortSet>();
    std::shared_ptr<FakeLine> line = std::make_shared<FakeLine>();
    std::unique_ptr<Tfrm> frm;

    Tfrm& make(std::unique_ptr<SerialLink> link = {})
    {
        TfrmServices services;
        services.serial = link ? std::move(link) : std::make_unique<FakeSerialLink>(line);
        services.ports = std::make_unique<FakePortEnumerator>(ports);
        services.dialogs = std::make_unique<RecordingDialogs>(dialogs);
        frm = std::make_unique<Tfrm>(std::move(services));
        return *frm;
    }
};
