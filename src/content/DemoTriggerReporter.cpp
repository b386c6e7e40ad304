#include "content/DemoTriggerReporter.h"

#include <string>

#include "platform/Collider.h"
#include "platform/GameObject.h"
#include "platform/Log.h"

namespace content {

void DemoTriggerReporter::OnTriggerEnter(engine::Collider& other) {
    ++entries;
    engine::Log::Info("demo: " + other.gameObject()->name() + " entered " + gameObject()->name());
}

}  // namespace content
