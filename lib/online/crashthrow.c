// The throw hook of the crash-report layer: every C++ throw passes here before the C++ runtime's own throw,
// and while the layer runs it records the thrower's frames. An exception that a catch-all catches and
// rethrows until it ends the process has lost those frames by the time the crash handler runs. Written in
// C, where the runtime's own declaration of the throw does not clash with this one.
#include <dlfcn.h>
#include <stdatomic.h>

// Sanitizer runtimes intercept the throw themselves; there the hook stays out of their way.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VX_THROW_HOOK 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VX_THROW_HOOK 0
#endif
#endif
#ifndef VX_THROW_HOOK
#define VX_THROW_HOOK 1
#endif

void vxCrashReportRecordThrow(const void *thrown);

static atomic_int throwSitesEnabled;

void vxCrashReportEnableThrowSites(int enabled)
{
	atomic_store(&throwSitesEnabled, enabled);
}

#if VX_THROW_HOOK
typedef void (*RuntimeThrow)(void *, void *, void (*)(void *));

static RuntimeThrow runtimeThrow;

// Found before anything can throw.
__attribute__((constructor)) static void findRuntimeThrow(void)
{
	runtimeThrow = (RuntimeThrow)dlsym(RTLD_NEXT, "__cxa_throw");
}

__attribute__((noreturn)) void __cxa_throw(void *thrown, void *type, void (*destructor)(void *))
{
	if (!runtimeThrow)
		findRuntimeThrow();
	if (atomic_load(&throwSitesEnabled))
		vxCrashReportRecordThrow(thrown);
	runtimeThrow(thrown, type, destructor);
	__builtin_unreachable();
}
#endif
