/*
 * Runs a job on a new thread with the given stack size and waits for it. False means no thread was
 * made and the job did not run.
 */
#include "src/platform/large_stack.h"

#include <pthread.h>

namespace tn::platform {

namespace {

void* run_job(void* data)
{
    (*static_cast<const std::function<void()>*>(data))();
    return nullptr;
}

} // namespace

bool run_on_large_stack(size_t bytes, const std::function<void()>& job)
{
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    pthread_t thread;
    bool made = pthread_attr_setstacksize(&attributes, bytes) == 0
        && pthread_create(&thread, &attributes, run_job, const_cast<std::function<void()>*>(&job)) == 0;
    pthread_attr_destroy(&attributes);
    if (made)
        pthread_join(thread, nullptr);
    return made;
}

} // namespace tn::platform
