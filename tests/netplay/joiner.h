// A joining peer for tests of a host in the same process: it speaks the join protocol itself over loopback, on its
// own connection and queue pair, while it runs the host's network loop between its reads.
#pragma once

#include "lib/framework/crypto.h"
#include "lib/netplay/connectionprovider.h"
#include "lib/netplay/netcoder.h"
#include "lib/netplay/netmessagetypes.h"
#include "lib/netplay/netplay.h"
#include "lib/netplay/netsecured.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

// Runs the host's receive side once, keeping the net messages meant for the game.
inline std::vector<std::pair<uint32_t, uint8_t>> hostMessages;
inline void pumpHost()
{
	NETQUEUE q;
	uint8_t type = 0;
	while (NETrecvNet(&q, &type))
	{
		hostMessages.emplace_back(q.index, type);
		NETpopCurrentMessage(q);
	}
	NETflush();
}

// A joining peer that speaks the protocol itself, on its own connection and queue pair.
class Joiner
{
public:
	explicit Joiner(uint16_t port)
	{
		auto provider = ConnectionProviderRegistry::Instance().Get(ConnectionProviderType::TCP);
		auto addr = provider->resolveHost("127.0.0.1", port);
		auto conn = provider->openClientConnectionAny(**addr, 2000);
		conn_ = conn.value_or(nullptr);
		group_.reset(provider->newConnectionPollGroup());
		if (conn_)
		{
			// As the game's own joining client: every message goes out at once. With coalescing on, each small
			// message after the first waits for the host's delayed acknowledgement (some 40 ms).
			conn_->useNagleAlgorithm(false);
			group_->add(conn_);
		}
		q_ = NETtransientJoinQueue(pair_);
		NETcreateQueue(q_);
	}
	~Joiner() { disconnect(); }
	void disconnect()
	{
		if (conn_)
		{
			group_->remove(conn_);
			conn_->close();
			conn_ = nullptr;
		}
	}
	bool connected() const { return conn_ != nullptr; }
	// Bytes this joiner wrote that its writer thread has not sent yet.
	size_t unsent() { return conn_ ? conn_->pendingBytes() : 0; }

	void sendRaw(const void *data, size_t size)
	{
		write(data, size);
		flush();
	}
	void sendPreamble(uint32_t major = NETreplayFormatMajor, uint32_t minor = NETreplayFormatMinor)
	{
		const uint32_t words[2] = {htonl(major), htonl(minor)};
		sendRaw(words, sizeof(words));
	}
	// Reads what arrives while the host runs, waiting up to `wait` for it; false when the host closed the connection.
	bool pump(std::chrono::milliseconds wait = std::chrono::milliseconds(0))
	{
		betweenReads();
		auto ready = group_->checkConnectionsReadable(wait);
		if (!ready.has_value() || *ready == 0 || !conn_->readReady())
			return true;
		uint8_t buf[32768];
		auto got = conn_->readNoInt(buf, compressed_ ? sizeof(buf) : std::min(sizeof(buf), 4 - code_.size()), nullptr);
		if (!got.has_value())
			return false;
		if (!compressed_)
			code_.insert(code_.end(), buf, buf + *got);
		else
			NETqueueInsertRaw(q_, buf, size_t(*got));
		return true;
	}
	// The host's 4-byte answer to the preamble; -1 when none came.
	int64_t awaitCode()
	{
		for (int i = 0; i < 300 && code_.size() < 4; ++i)
		{
			if (!pump(std::chrono::milliseconds(5)))
				break;
		}
		if (code_.size() < 4)
			return -1;
		uint32_t be;
		memcpy(&be, code_.data(), 4);
		if (ntohl(be) == 0)
		{
			conn_->enableCompression();
			compressed_ = true;
		}
		return ntohl(be);
	}
	// Waits for the next message; its type, or 0 when the host closed the connection or nothing came.
	uint8_t awaitMessage(std::chrono::milliseconds limit = std::chrono::seconds(3))
	{
		const auto deadline = std::chrono::steady_clock::now() + limit;
		for (;;)
		{
			// Slot records come whenever somebody joins; they are counted and set aside.
			while (NETqueueHasMessage(q_) && NETqueueCurrentMessage(q_).type() == NET_PLAYER_INFO)
			{
				++playerInfos;
				NETpopCurrentMessage(q_);
			}
			if (NETqueueHasMessage(q_) || std::chrono::steady_clock::now() >= deadline)
				break;
			if (!pump(std::chrono::milliseconds(2)))
				return 0;
		}
		return NETqueueHasMessage(q_) ? NETqueueCurrentMessage(q_).type() : 0;
	}
	void send(MessageWriter &w)
	{
		NETend(w);
		while (pair_->send.haveMessageForNet())
		{
			const auto &raw = pair_->send.getMessageForNet().rawData();
			write(raw.data(), raw.size());
			pair_->send.popMessageForNet();
		}
		flush();
	}
	void sendFrame(uint8_t type, const std::vector<uint8_t> &payload)
	{
		NetMessageBuilder b(type, payload.size());
		b.append(payload.data(), payload.size());
		const NetMessage m = b.build();
		write(m.rawData().data(), m.rawData().size());
		flush();
	}

	// What the joiner's NET_JOIN says: a real joiner's by default.
	struct Request
	{
		std::string name;
		std::string mods;
		std::string password;
		std::string lobbyToken;
		bool spectator = false;
		// Off, the signature is over other bytes than the host's challenge.
		bool proveIdentity = true;
		// Off, the sealed response lacks its last part.
		bool wholeResponse = true;
	};
	// The first half of the handshake (the preamble unless it was sent already): 0 once the host's challenge is in
	// hand, otherwise what join() gives for it.
	uint8_t awaitChallenge(bool preambleSent = false)
	{
		if (!preambleSent)
			sendPreamble();
		const int64_t code = awaitCode();
		if (code < 0 || code > 250)
			return 251;
		if (code != 0)
			return static_cast<uint8_t>(code);
		if (awaitMessage() != NET_PING)
			return 254;
		std::vector<uint8_t> hostKeyBytes;
		MessageReader r = NETbeginDecodePlain(q_, NET_PING);
		NETbytes(r, challenge_, 512);
		NETbytes(r, hostKeyBytes, 10000);
		NETpopCurrentMessage(q_);
		hostKey.fromBytes(hostKeyBytes, EcKey::Public);
		return 0;
	}
	// The second half: NET_JOIN answering the challenge, then the host's verdict as join() gives it.
	uint8_t sendJoin(const Request &request)
	{
		SessionKeys keys(identity, 1, hostKey, 0);
		std::vector<uint8_t> response;
		std::vector<uint8_t> signedBytes = challenge_;
		if (!request.proveIdentity)
			signedBytes.push_back(0);
		const EcKey::Sig sig = identity.sign(signedBytes.data(), signedBytes.size());
		const std::string option = "{\"h\":\"127.0.0.1\",\"p\":2100,\"t\":\"tcp\"}";
		clientChallenge = genSecRandomByteVector(64);
		appendBytesWithLength(sig.data(), sig.size(), response);
		appendBytesWithLength(reinterpret_cast<const uint8_t *>(option.data()), option.size(), response);
		if (request.wholeResponse)
			appendBytesWithLength(clientChallenge.data(), clientChallenge.size(), response);
		MessageWriter w = NETbeginEncodePlain(q_, NET_JOIN);
		NETstring(w, request.name, 64);
		NETstring(w, request.mods, 255);
		NETstring(w, request.password, 64);
		uint8_t spectator = request.spectator ? 1 : 0;
		NETuint8_t(w, spectator);
		NETbytes(w, identity.toBytes(EcKey::Public), 10000);
		NETbytes(w, keys.encryptMessageForOther(response.data(), response.size()), 10000);
		NETstring(w, request.lobbyToken, 65535);
		send(w);
		return awaitVerdict(keys);
	}
	// The whole handshake, with the join token a lobby handed out or none; the rejection code, or 255 with `slot` set
	// once accepted (252: no answer within `answerLimit`; 251: the preamble got no answer, or one no host gives, as
	// when the host closed the connection first).
	uint8_t join(const char *name, const char *password = "", const std::string &lobbyToken = std::string())
	{
		const uint8_t code = awaitChallenge();
		if (code != 0)
			return code;
		Request request;
		request.name = name;
		request.password = password;
		request.lobbyToken = lobbyToken;
		request.spectator = asSpectator;
		return sendJoin(request);
	}
	uint8_t awaitVerdict(SessionKeys &keys)
	{
		const uint8_t reply = awaitMessage(answerLimit);
		if (reply == NET_ACCEPTED)
		{
			uint8_t client = 0, blind = 0;
			uint32_t host = 0;
			std::vector<uint8_t> hostResponse, plain;
			MessageReader a = NETbeginDecodePlain(q_, NET_ACCEPTED);
			NETuint8_t(a, client);
			NETuint32_t(a, host);
			NETuint8_t(a, blind);
			NETbytes(a, hostResponse, 10000);
			NETpopCurrentMessage(q_);
			// The host proves its identity over our challenge.
			if (!keys.decryptMessageFromOther(hostResponse.data(), hostResponse.size(), plain) ||
			    !hostKey.verify(plain, clientChallenge.data(), clientChallenge.size()))
				return 253;
			slot = client;
			return 255;
		}
		if (reply == NET_REJECTED)
		{
			uint8_t rejection = 0;
			MessageReader j = NETbeginDecodePlain(q_, NET_REJECTED);
			NETuint8_t(j, rejection);
			NETstring(j, rejectionText, 2048);
			NETpopCurrentMessage(q_);
			return rejection;
		}
		return 252;
	}
	// Reads what arrived and lets it go, as a client that keeps up with the host would.
	void drain()
	{
		pump();
		while (NETqueueHasMessage(q_))
			NETpopCurrentMessage(q_);
	}
	// Lets the current message go.
	void skip()
	{
		if (NETqueueHasMessage(q_))
			NETpopCurrentMessage(q_);
	}
	// The next message's payload when it is of the type; pops it.
	std::vector<uint8_t> take(uint8_t type, std::chrono::milliseconds limit = std::chrono::seconds(3))
	{
		if (awaitMessage(limit) != type)
			return {};
		const NetMessage &m = NETqueueCurrentMessage(q_);
		std::vector<uint8_t> payload(m.payload(), m.payload() + m.payloadSize());
		NETpopCurrentMessage(q_);
		return payload;
	}

	EcKey identity = EcKey::generate();
	bool asSpectator = false;
	std::chrono::milliseconds answerLimit = std::chrono::seconds(3);
	// What runs the host while the joiner waits: its network loop, and whatever else the test's host needs.
	std::function<void()> betweenReads = pumpHost;
	EcKey hostKey;
	std::vector<uint8_t> clientChallenge;
	std::string rejectionText;
	uint8_t slot = 255;
	int playerInfos = 0;

	// Bytes this joiner put on the wire (compressed, once the stream is).
	size_t rawSent = 0;

private:
	void write(const void *data, size_t size)
	{
		size_t raw = 0;
		if (conn_->writeAll(data, size, &raw).has_value())
			rawSent += raw;
	}
	void flush()
	{
		size_t raw = 0;
		if (conn_->flush(&raw).has_value())
			rawSent += raw;
	}

	IClientConnection *conn_ = nullptr;
	std::unique_ptr<IConnectionPollGroup> group_;
	std::unique_ptr<NetQueuePair> pair_;
	NETQUEUE q_;
	std::vector<uint8_t> challenge_;
	std::vector<uint8_t> code_;
	bool compressed_ = false;
};
