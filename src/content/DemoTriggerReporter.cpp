/*
 * Counts and logs each entry, naming both the object that came in and the one that carries this
 * component.
 */
#include "content/DemoTriggerReporter.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace content {

void DemoTriggerReporter::OnTriggerEnter(engine::Collider& other) {
    ++entries;
    engine::Log::Info("demo: " + other.gameObject()->name() + " entered " + gameObject()->name());
}

}  // namespace content
