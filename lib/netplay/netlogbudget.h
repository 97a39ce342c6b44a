// What a peer can make the host's log say: every line written while a peer's message or join is handled is charged
// to that peer's address, whose share refills with time and outlives the peer, so leaving and joining again does
// not renew it. Beyond its share the lines are held back, with one line when that begins and one when it ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A share: this many bytes at once, refilled at the rate; so at most burst + 60 × rate bytes in any minute.
constexpr size_t NET_LOG_BURST_BYTES = 64 * 1024;
constexpr size_t NET_LOG_BYTES_PER_SECOND = 1024;
// What every peer address together may make the log say, whatever the number of addresses: a share beside each
// address's own, twice as large at once (one address never takes it all) and refilled as fast, so at most 188 KiB
// in any minute; and no more than the total over the process's life. Beyond it the lines are held back, with one
// notice when that begins and one summary line a minute at most.
constexpr size_t NET_LOG_ALL_BURST_BYTES = 2 * NET_LOG_BURST_BYTES;
constexpr size_t NET_LOG_ALL_BYTES_PER_SECOND = 1024;
constexpr uint64_t NET_LOG_ALL_TOTAL_BYTES = 16ull * 1024 * 1024;
constexpr int NET_LOG_SUMMARY_SECONDS = 60;
// The lines that tell of a player joining, being kicked or dropped are written whatever the shares hold (the
// operator must see who came and went). Each address has a few of its own, refilled at the rate: a player's join
// and leaving are always written, however many others come and go. Beyond them, the lines of addresses that came and
// went more often (a rejoin flood) share a bound of their own, for all addresses together: this many at once,
// refilled at the rate.
constexpr size_t NET_LOG_ADDRESS_EVENT_BURST_LINES = 4;
constexpr size_t NET_LOG_ADDRESS_EVENT_LINES_PER_MINUTE = 4;
constexpr size_t NET_LOG_EVENT_BURST_LINES = 256;
constexpr size_t NET_LOG_EVENT_LINES_PER_MINUTE = 120;

// The share of what taking a new connection makes the log say, before anybody knows whose it is.
inline const std::string NET_LOG_INCOMING_CONNECTIONS = "(incoming connections)";

// From now on lines are charged to the address (the host's peers only: empty charges nobody), until the next call.
void NETchargeLogToAddress(const std::string &address);
// The same for the peer in the slot, or the one that last left it; nobody when this process is not the host or
// the slot is its own or never held a peer.
void NETchargeLogTo(uint32_t slot);
void NETendLogCharge();

// Charges the peer in the slot for as long as it lives, or until end(): held around the handling of one of that
// peer's messages, so that what the host does once the handler has returned (a game it starts, the level it loads)
// is never charged to the peer. Charges do not nest: a new one ends the one before.
class NetLogCharge
{
public:
	explicit NetLogCharge(uint32_t slot) { NETchargeLogTo(slot); }
	~NetLogCharge() { end(); }
	NetLogCharge(const NetLogCharge &) = delete;
	NetLogCharge &operator=(const NetLogCharge &) = delete;
	void end()
	{
		if (active_)
			NETendLogCharge();
		active_ = false;
	}

private:
	bool active_ = true;
};

// Marks the lines written while it lives as telling of a player joining, being kicked or dropped.
class NetLogEvent
{
public:
	NetLogEvent();
	~NetLogEvent();
	NetLogEvent(const NetLogEvent &) = delete;
	NetLogEvent &operator=(const NetLogEvent &) = delete;

private:
	bool outer_;
};

// Whether a line of that length may be written under the current charge, taking it from the share.
bool NETlogChargeAllows(size_t length);
// What this thread writes from now on is charged to the share of all addresses: for threads that only ever work on
// peers' connections.
void NETchargeThisThreadToPeers();
// Installs the log's gate; called when the network core starts.
void NETinstallLogBudget();
// Forgets every share (tests).
void NETresetLogBudgets();
