#include "lib/online/crashreport.h"

#include "lib/sdl/threadstart.h"

#define UNW_LOCAL_ONLY
#include <libunwind.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <deque>
#include <dlfcn.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <typeinfo>
#include <unistd.h>

// The throw hook (crashthrow.c): while the layer runs, every throw records where it came from.
extern "C" void vxCrashReportEnableThrowSites(int enabled);

namespace crashreport
{
namespace
{
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 64;

std::mutex stateMutex;
bool isRunning = false;
Options current;
std::map<std::string, std::string> tags;
nlohmann::json contexts = nlohmann::json::object();
std::deque<nlohmann::json> breadcrumbs;
unsigned eventCount = 0;
std::terminate_handler previousTerminate = nullptr;

// What the signal handler writes is prepared whenever the state changes, so that the handler itself only
// makes folders, opens, writes, renames and walks the stack.
constexpr size_t kReportBufferSize = 256 * 1024;
char reportBuffer[kReportBufferSize];
std::atomic<size_t> reportLength{0};
char databaseFolder[4096];
char attachmentFile[4096];

// Why std::terminate ended the process, written before the handler reads it; a torn text is still terminated.
char terminateReason[1024];

// Fatal signals are handled on a stack of their own, so that a stack overflow can still be reported: this one for
// the thread that starts the layer, one of its own for every other thread (see pthread_create below).
alignas(16) char alternateStack[256 * 1024];
std::atomic<bool> handlingCrash{false};

// The frames of the last throw on each thread, kept for a report should the exception end the process.
struct ThrowSite
{
	const void *thrown = nullptr;
	void *frames[kMaxFrames];
	int count = 0;
};
thread_local ThrowSite lastThrow;
// Whether the exception that ends the process is the last one thrown on its thread (a caught one may have been
// thrown since, or the exception came from elsewhere): only then are the recorded frames its own.
bool throwSiteMatches = false;

void copyText(char *into, size_t size, const char *text)
{
	size_t n = 0;
	if (text)
		for (; n + 1 < size && text[n] != '\0'; ++n)
			into[n] = text[n];
	into[n] = '\0';
}

nlohmann::json stateJson()
{
	nlohmann::json state = {{"release", current.release},
	                        {"environment", current.environment},
	                        {"attachments", {current.attachmentPath}},
	                        {"tags", tags},
	                        {"contexts", contexts},
	                        {"breadcrumbs", nlohmann::json(breadcrumbs)}};
	return state;
}

void renderForSignal()
{
	std::string text = stateJson().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
	text = "{\"state\":" + text;
	// The report is never left half-current: the length drops to 0 while the text changes.
	reportLength = 0;
	const size_t length = std::min(text.size(), kReportBufferSize);
	std::memcpy(reportBuffer, text.data(), length);
	reportLength = length;
}

// Output for the signal handler: buffered writes to a descriptor, with nothing that allocates.
struct Writer
{
	explicit Writer(int descriptor) : fd(descriptor) {}
	int fd;
	char buffer[4096];
	size_t used = 0;

	void flush()
	{
		size_t done = 0;
		while (done < used)
		{
			const ssize_t n = ::write(fd, buffer + done, used - done);
			if (n <= 0)
				break;
			done += static_cast<size_t>(n);
		}
		used = 0;
	}
	void put(const char *data, size_t length)
	{
		for (size_t i = 0; i < length; ++i)
		{
			if (used == sizeof(buffer))
				flush();
			buffer[used++] = data[i];
		}
	}
	void text(const char *data) { put(data, strlen(data)); }
	void number(unsigned long long value)
	{
		char digits[24];
		int n = 0;
		do
		{
			digits[n++] = static_cast<char>('0' + value % 10);
			value /= 10;
		} while (value > 0);
		while (n > 0)
			put(&digits[--n], 1);
	}
	void hex(uintptr_t value)
	{
		text("\"0x");
		char digits[20];
		int n = 0;
		do
		{
			digits[n++] = "0123456789abcdef"[value & 15];
			value >>= 4;
		} while (value > 0);
		while (n > 0)
			put(&digits[--n], 1);
		put("\"", 1);
	}
	// A JSON string.
	void string(const char *data)
	{
		put("\"", 1);
		for (const char *c = data; *c != '\0'; ++c)
		{
			const unsigned char byte = static_cast<unsigned char>(*c);
			if (byte == '"' || byte == '\\')
			{
				put("\\", 1);
				put(c, 1);
			}
			else if (byte < 0x20)
			{
				const char escaped[] = {'\\', 'u', '0', '0', "0123456789abcdef"[byte >> 4],
				                        "0123456789abcdef"[byte & 15]};
				put(escaped, sizeof(escaped));
			}
			else
				put(c, 1);
		}
		put("\"", 1);
	}
};

// Year, month, day, hours, minutes, seconds of a UTC time, without the C library's locks.
void writeUtc(Writer &out, time_t now)
{
	long long days = now / 86400;
	long long seconds = now % 86400;
	// Civil date from days since 1970-01-01 (proleptic Gregorian).
	days += 719468;
	const long long era = (days >= 0 ? days : days - 146096) / 146097;
	const long long dayOfEra = days - era * 146097;
	const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
	const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
	const long long mp = (5 * dayOfYear + 2) / 153;
	const long long day = dayOfYear - (153 * mp + 2) / 5 + 1;
	const long long month = mp < 10 ? mp + 3 : mp - 9;
	const long long year = yearOfEra + era * 400 + (month <= 2);
	char text[32];
	const long long parts[] = {year, month, day, seconds / 3600, seconds / 60 % 60, seconds % 60};
	const char separators[] = {'-', '-', 'T', ':', ':', 'Z'};
	size_t n = 0;
	for (int i = 0; i < 6; ++i)
	{
		const int width = i == 0 ? 4 : 2;
		for (int d = width - 1; d >= 0; --d)
		{
			long long v = parts[i];
			for (int k = 0; k < d; ++k)
				v /= 10;
			text[n++] = static_cast<char>('0' + v % 10);
		}
		text[n++] = separators[i];
	}
	text[n] = '\0';
	out.string(text);
}

void writeFrameName(Writer &out, unw_word_t ip, const char *name, unw_word_t offset, bool named)
{
	out.text("{\"address\":");
	out.hex(ip);
	if (named)
	{
		// Demangling allocates; a handler hung on a broken heap is ended by the alarm set before.
		int status = -1;
		char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
		out.text(",\"function\":");
		out.string(status == 0 && demangled ? demangled : name);
		free(demangled);
		out.text(",\"offset\":");
		out.number(offset);
	}
	out.text("}");
}

void writeStackFromContext(Writer &out, unw_context_t *context, int flags)
{
	out.text("[");
	unw_cursor_t cursor;
	if (unw_init_local2(&cursor, context, flags) == 0)
	{
		for (int i = 0; i < kMaxFrames; ++i)
		{
			unw_word_t ip = 0;
			unw_get_reg(&cursor, UNW_REG_IP, &ip);
			char name[512];
			unw_word_t offset = 0;
			const bool named = unw_get_proc_name(&cursor, name, sizeof(name), &offset) == 0;
			if (i > 0)
				out.text(",");
			writeFrameName(out, ip, name, offset, named);
			if (unw_step(&cursor) <= 0)
				break;
		}
	}
	out.text("]");
}

// The recorded instruction addresses of the last throw, named through the unwinder's symbol lookup.
void writeThrowSite(Writer &out, const ThrowSite &site)
{
	out.text("[");
	for (int i = 0; i < site.count; ++i)
	{
		const unw_word_t ip = reinterpret_cast<unw_word_t>(site.frames[i]);
		char name[512];
		unw_word_t offset = 0;
		bool named = false;
		// Return addresses point past the call; the call's own byte names the caller even when the call ends it.
		unw_accessors_t *accessors = unw_get_accessors(unw_local_addr_space);
		if (accessors && accessors->get_proc_name)
			named = accessors->get_proc_name(unw_local_addr_space, ip - 1, name, sizeof(name), &offset, nullptr) == 0;
		if (i > 0)
			out.text(",");
		writeFrameName(out, ip, name, offset + (named ? 1 : 0), named);
	}
	out.text("]");
}

const char *signalName(int signal)
{
	switch (signal)
	{
	case SIGSEGV:
		return "SIGSEGV";
	case SIGBUS:
		return "SIGBUS";
	case SIGFPE:
		return "SIGFPE";
	case SIGILL:
		return "SIGILL";
	case SIGABRT:
		return "SIGABRT";
	default:
		return "";
	}
}

// Makes every folder of the path that is missing.
void makeFolders(const char *path)
{
	char partial[sizeof(databaseFolder)];
	const size_t length = strlen(path);
	for (size_t i = 1; i <= length && i < sizeof(partial); ++i)
	{
		if (path[i] == '/' || path[i] == '\0')
		{
			std::memcpy(partial, path, i);
			partial[i] = '\0';
			mkdir(partial, 0700);
		}
	}
}

// "<folder>/crash-<seconds>-<pid><suffix>" into `into`.
bool reportName(char *into, size_t size, time_t now, const char *suffix)
{
	char digits[24];
	size_t n = 0;
	auto append = [&](const char *text)
	{
		for (; *text != '\0'; ++text)
		{
			if (n + 1 >= size)
				return false;
			into[n++] = *text;
		}
		return true;
	};
	auto number = [&](unsigned long long value)
	{
		int d = 0;
		do
		{
			digits[d++] = static_cast<char>('0' + value % 10);
			value /= 10;
		} while (value > 0);
		char text[24];
		for (int i = 0; i < d; ++i)
			text[i] = digits[d - 1 - i];
		text[d] = '\0';
		return append(text);
	};
	const bool ok = append(databaseFolder) && append("/crash-") && number(static_cast<unsigned long long>(now)) &&
	                append("-") && number(static_cast<unsigned long long>(getpid())) && append(suffix);
	into[n] = '\0';
	return ok;
}

bool copyFile(const char *from, const char *to)
{
	const int in = open(from, O_RDONLY | O_CLOEXEC);
	if (in < 0)
		return false;
	const int out = open(to, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (out < 0)
	{
		::close(in);
		return false;
	}
	char buffer[8192];
	ssize_t n;
	bool ok = true;
	while ((n = ::read(in, buffer, sizeof(buffer))) > 0)
	{
		if (::write(out, buffer, static_cast<size_t>(n)) != n)
		{
			ok = false;
			break;
		}
	}
	::close(in);
	::close(out);
	return ok;
}

void writeCrashReport(int signal, const siginfo_t *info, void *context)
{
	const time_t now = time(nullptr);
	makeFolders(databaseFolder);
	char reportPath[4200], temporaryPath[4200], logCopyPath[4200];
	if (!reportName(reportPath, sizeof(reportPath), now, ".json") ||
	    !reportName(temporaryPath, sizeof(temporaryPath), now, ".json.part") ||
	    !reportName(logCopyPath, sizeof(logCopyPath), now, ".log"))
		return;
	const bool logCopied = attachmentFile[0] != '\0' && copyFile(attachmentFile, logCopyPath);

	Writer out{open(temporaryPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)};
	if (out.fd < 0)
		return;
	const size_t length = reportLength;
	if (length > 0)
		out.put(reportBuffer, length);
	else
		out.text("{\"state\":null");
	out.text(",\"signal\":");
	out.number(static_cast<unsigned>(signal));
	out.text(",\"signalName\":");
	out.string(signalName(signal));
	if (info && (signal == SIGSEGV || signal == SIGBUS))
	{
		out.text(",\"faultAddress\":");
		out.hex(reinterpret_cast<uintptr_t>(info->si_addr));
	}
	out.text(",\"time\":");
	out.number(static_cast<unsigned long long>(now));
	out.text(",\"timeUtc\":");
	writeUtc(out, now);
	if (terminateReason[0] != '\0')
	{
		out.text(",\"exception\":");
		out.string(terminateReason);
		if (throwSiteMatches && lastThrow.count > 0)
		{
			out.text(",\"thrownFrom\":");
			writeThrowSite(out, lastThrow);
		}
	}
	out.text(",\"stack\":");
	writeStackFromContext(out, static_cast<unw_context_t *>(context), UNW_INIT_SIGNAL_FRAME);
	if (logCopied)
	{
		out.text(",\"log\":");
		const char *slash = strrchr(logCopyPath, '/');
		out.string(slash ? slash + 1 : logCopyPath);
	}
	out.text("}\n");
	out.flush();
	::close(out.fd);
	// Only a whole report carries the name readers look for.
	rename(temporaryPath, reportPath);
}

void onFatalSignal(int signal, siginfo_t *info, void *context)
{
	// A second thread that crashes meanwhile waits for the first one's report to end the process.
	if (handlingCrash.exchange(true))
	{
		for (;;)
			pause();
	}
	// A handler stuck on a broken heap or lock is ended by the alarm's default action.
	alarm(10);
	writeCrashReport(signal, info, context);
	// The default action ends the process with the same signal once the handler returns.
	std::signal(signal, SIG_DFL);
	raise(signal);
}

void describeTerminate()
{
	std::exception_ptr exception = std::current_exception();
	if (!exception)
	{
		copyText(terminateReason, sizeof(terminateReason), "std::terminate called without an active exception");
		return;
	}
	std::string text = "uncaught exception";
	if (const std::type_info *type = abi::__cxa_current_exception_type())
	{
		int status = -1;
		char *demangled = abi::__cxa_demangle(type->name(), nullptr, nullptr, &status);
		text += std::string(" of type ") + (status == 0 && demangled ? demangled : type->name());
		free(demangled);
	}
	try
	{
		std::rethrow_exception(exception);
	}
	catch (const std::exception &e)
	{
		text += std::string(": ") + e.what();
		throwSiteMatches = dynamic_cast<const void *>(&e) == lastThrow.thrown;
	}
	catch (...)
	{
	}
	copyText(terminateReason, sizeof(terminateReason), text.c_str());
}

[[noreturn]] void onTerminate()
{
	describeTerminate();
	// The abort signal's handler writes the report, with the reason above.
	std::abort();
}

// The signal stack of a thread, given back when the thread ends. A thread that has one already keeps it.
class ThreadSignalStack
{
public:
	ThreadSignalStack()
	{
		stack_t existing{};
		if (sigaltstack(nullptr, &existing) == 0 && !(existing.ss_flags & SS_DISABLE))
			return;
		memory = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
		if (memory == MAP_FAILED)
		{
			memory = nullptr;
			return;
		}
		stack_t stack{};
		stack.ss_sp = memory;
		stack.ss_size = kSize;
		sigaltstack(&stack, nullptr);
	}
	~ThreadSignalStack()
	{
		if (!memory)
			return;
		stack_t off{};
		off.ss_flags = SS_DISABLE;
		sigaltstack(&off, nullptr);
		munmap(memory, kSize);
	}
	ThreadSignalStack(const ThreadSignalStack &) = delete;
	ThreadSignalStack &operator=(const ThreadSignalStack &) = delete;

private:
	static constexpr size_t kSize = 128 * 1024;
	void *memory = nullptr;
};

void prepareThread()
{
	thread_local ThreadSignalStack stack;
	(void)stack;
}

struct ThreadStart
{
	void *(*routine)(void *);
	void *argument;
};

[[maybe_unused]] void *startWithSignalStack(void *what)
{
	const ThreadStart start = *static_cast<ThreadStart *>(what);
	delete static_cast<ThreadStart *>(what);
	prepareThread();
	return start.routine(start.argument);
}

void installHandlers()
{
	stack_t stack{};
	stack.ss_sp = alternateStack;
	stack.ss_size = sizeof(alternateStack);
	sigaltstack(&stack, nullptr);
	vxSetThreadStartHook(prepareThread);
	struct sigaction action{};
	action.sa_sigaction = onFatalSignal;
	action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
	sigemptyset(&action.sa_mask);
	for (int signal : kFatalSignals)
		sigaction(signal, &action, nullptr);
	previousTerminate = std::set_terminate(onTerminate);
	vxCrashReportEnableThrowSites(1);
}

void removeHandlers()
{
	for (int signal : kFatalSignals)
		std::signal(signal, SIG_DFL);
	std::set_terminate(previousTerminate);
	vxCrashReportEnableThrowSites(0);
	vxSetThreadStartHook(nullptr);
}

// The calling thread's stack, outside a signal handler: captureEvent's caller first, then outwards. Kept out of line
// so that the frames skipped are the ones named below.
__attribute__((noinline)) nlohmann::json stackHere()
{
	nlohmann::json frames = nlohmann::json::array();
	unw_context_t context;
	unw_cursor_t cursor;
	if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0)
		return frames;
	// This function's own frame and captureEvent's say nothing about the event.
	for (int skip = 0; skip < 2; ++skip)
		if (unw_step(&cursor) <= 0)
			return frames;
	for (int i = 0; i < kMaxFrames; ++i)
	{
		unw_word_t ip = 0;
		unw_get_reg(&cursor, UNW_REG_IP, &ip);
		char address[24];
		snprintf(address, sizeof(address), "0x%llx", static_cast<unsigned long long>(ip));
		nlohmann::json frame = {{"address", address}};
		char name[512];
		unw_word_t offset = 0;
		if (unw_get_proc_name(&cursor, name, sizeof(name), &offset) == 0)
		{
			int status = -1;
			char *demangled = abi::__cxa_demangle(name, nullptr, nullptr, &status);
			frame["function"] = status == 0 && demangled ? demangled : name;
			free(demangled);
			frame["offset"] = offset;
		}
		frames.push_back(std::move(frame));
		if (unw_step(&cursor) <= 0)
			break;
	}
	return frames;
}

std::string eventFileName()
{
	return current.databasePath + "/event-" + std::to_string(std::time(nullptr)) + "-" + std::to_string(getpid()) +
	       "-" + std::to_string(++eventCount) + ".json";
}

// Points the handler's paths at the folder and log file; the caller holds the lock.
bool useFolder(const std::string &databasePath, const std::string &attachmentPath)
{
	// Room for the longest name the handler makes inside the folder.
	if (databasePath.empty() || databasePath.size() + 64 >= sizeof(databaseFolder) ||
	    attachmentPath.size() >= sizeof(attachmentFile))
		return false;
	current.databasePath = databasePath;
	current.attachmentPath = attachmentPath;
	// The handler reads the paths only while the report text is current; drop it during the change.
	reportLength = 0;
	copyText(databaseFolder, sizeof(databaseFolder), databasePath.c_str());
	copyText(attachmentFile, sizeof(attachmentFile), attachmentPath.c_str());
	return true;
}
} // namespace

bool init(const Options &options)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	const Options previous = current;
	current = options;
	if (!useFolder(options.databasePath, options.attachmentPath))
	{
		current = previous;
		return false;
	}
	renderForSignal();
	installHandlers();
	isRunning = true;
	return true;
}

void close()
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!isRunning)
		return;
	removeHandlers();
	isRunning = false;
	tags.clear();
	contexts = nlohmann::json::object();
	breadcrumbs.clear();
}

bool moveTo(const std::string &databasePath, const std::string &attachmentPath)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!isRunning || !useFolder(databasePath, attachmentPath))
	{
		if (isRunning)
			renderForSignal();
		return false;
	}
	renderForSignal();
	return true;
}

bool running()
{
	std::lock_guard<std::mutex> lock(stateMutex);
	return isRunning;
}

void setTag(const std::string &key, const std::string &value)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	tags[key] = value;
	renderForSignal();
}

void setContext(const std::string &name, const nlohmann::json &context)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	contexts[name] = context;
	renderForSignal();
}

void removeContext(const std::string &name)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	contexts.erase(name);
	renderForSignal();
}

void addBreadcrumb(nlohmann::json breadcrumb)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!breadcrumb.is_object())
		return;
	breadcrumb["timestamp"] = std::time(nullptr);
	breadcrumbs.push_back(std::move(breadcrumb));
	while (breadcrumbs.size() > current.maxBreadcrumbs)
		breadcrumbs.pop_front();
	renderForSignal();
}

bool captureEvent(const std::string &type, const std::string &value, const nlohmann::json &mechanism,
                  bool withStackTrace)
{
	std::lock_guard<std::mutex> lock(stateMutex);
	if (!isRunning)
		return false;
	std::error_code ec;
	std::filesystem::create_directories(current.databasePath, ec);
	nlohmann::json exception = {{"type", type}, {"value", value}, {"mechanism", mechanism}};
	if (withStackTrace)
		exception["stack"] = stackHere();
	nlohmann::json report = {{"state", stateJson()}, {"exception", std::move(exception)}};
	const std::string path = eventFileName();
	std::ofstream out(path, std::ios::binary | std::ios::trunc);
	out << report.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
	return static_cast<bool>(out);
}

} // namespace crashreport

// Called by the throw hook before the C++ runtime's own throw runs.
extern "C" void vxCrashReportRecordThrow(const void *thrown)
{
	crashreport::ThrowSite &site = crashreport::lastThrow;
	site.thrown = thrown;
	site.count = unw_backtrace(site.frames, crashreport::kMaxFrames);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define VX_SANITIZED_THREADS 1
#endif
#endif
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__) && !defined(VX_SANITIZED_THREADS)
// Every thread of the process starts here, the ones the libraries start for themselves included (the presence kit's
// reader, the audio and window system's workers): a new thread has no signal stack, and a stack overflow on a thread
// without one ends the process before any handler runs. This program's definition stands before the C library's for
// every library it loads; the C library's own is called underneath. The sanitizers put their own one here, so their
// builds keep the signal stacks of the threads started through vxCreateThread only.
extern "C" __attribute__((visibility("default"))) int
pthread_create(pthread_t *thread, const pthread_attr_t *attributes, void *(*routine)(void *), void *argument) noexcept
{
	using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
	static const Create create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
	if (!create)
		return EAGAIN;
	auto *start = new (std::nothrow) crashreport::ThreadStart{routine, argument};
	if (!start)
		return create(thread, attributes, routine, argument);
	const int result = create(thread, attributes, crashreport::startWithSignalStack, start);
	if (result != 0)
		delete start;
	return result;
}
#endif
