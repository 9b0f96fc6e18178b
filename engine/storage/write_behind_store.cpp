// The write-behind store: the queue, the writer thread, and what reads know in between.
#include "engine/storage/write_behind_store.h"

#include <limits>
#include <utility>

namespace engine {

// Answers writes at once and makes them later: Queue records the new value in known and appends a
// numbered write, which the writer thread pops, makes on the wrapped store and settles. Look
// serves reads from known and asks the wrapped store only for keys it can't answer. Relay's mutex
// guards the queue, known and the finished list, while innerUse guards the wrapped store itself.
// Results wait in finished until DeliverOutcomes or Drain runs the callbacks on the calling
// thread.
struct WriteBehindStore::Relay {
    std::mutex mutex; ///< also the store's: lines and outcomes queue in the order they happen
    std::vector<Finished> finished;
    StorageErrorLog target;
    std::thread::id owner;

    // A line from the opening thread reaches the target at once, without the mutex; one from the
    // writer thread waits in finished, behind the outcomes already there.
    void Line(std::string_view line) {
        if (std::this_thread::get_id() == owner) {
            if (target) target(line);
            return;
        }
        const std::lock_guard lock(mutex);
        finished.push_back({{}, false, true, std::string(line)});
    }
};

std::unique_ptr<WriteBehindStore> WriteBehindStore::Open(const MakeInner& makeInner,
                                                         StorageErrorLog errorLog) {
    // Shared because the wrapped store's log callback keeps it too, and may use it before the
    // WriteBehindStore exists.
    auto relay = std::make_shared<Relay>();
    relay->target = std::move(errorLog);
    // Set before makeInner runs, so lines logged while opening go straight to the target.
    relay->owner = std::this_thread::get_id();
    std::unique_ptr<KeyValueStore> inner =
        makeInner([relay](std::string_view line) { relay->Line(line); });
    if (!inner) return nullptr;
    return std::unique_ptr<WriteBehindStore>(new WriteBehindStore(std::move(inner), relay));
}

std::unique_ptr<WriteBehindStore>
WriteBehindStore::OpenSqlite(const std::filesystem::path& dataDirectory, StorageErrorLog errorLog,
                             std::string& error) {
    return Open(
        [&](StorageErrorLog innerLog) -> std::unique_ptr<KeyValueStore> {
            StoreOpenResult opened = SqliteKeyValueStore::Open(dataDirectory, std::move(innerLog));
            error = std::move(opened.error);
            return std::move(opened.store);
        },
        std::move(errorLog));
}

// The writer thread starts inside this list and uses the other members straight away, so they must
// be declared before it.
WriteBehindStore::WriteBehindStore(std::unique_ptr<KeyValueStore> inner,
                                   std::shared_ptr<Relay> relay)
    : inner(std::move(inner)), relay(std::move(relay)), owner(std::this_thread::get_id()),
      writer([this] { WriterLoop(); }) {}

// Blocks until the queued writes are made, since WriterLoop returns only on an empty queue.
// Outcomes still undelivered are dropped uncalled, so call Drain first if they matter.
WriteBehindStore::~WriteBehindStore() {
    {
        const std::lock_guard lock(relay->mutex);
        stopping = true;
    }
    work.notify_one();
    writer.join();
}

// ---------------------------------------------------------------- reading

StoreRead WriteBehindStore::Look(std::string_view key) const {
    {
        const std::lock_guard lock(relay->mutex);
        // An entry without a value means known to be absent, as after DeleteKey, and is an answer
        // too.
        if (const auto found = known.find(key); found != known.end())
            return {found->second.value, {}};
        // After a queued DeleteAll a key missing from known is absent, even while the wrapped
        // store still holds it.
        if (complete) return {};
    }
    // Not known and no write of it queued: the wrapped store holds its value. It may be busy
    // with a write of another key, which this waits for (at most once per key).
    StoreRead read;
    {
        // Taken only after the relay's mutex is released, so waiting here for a slow write does
        // not hold up Queue.
        const std::lock_guard use(innerUse);
        read = inner->Read(key);
    }
    // A read that failed is not remembered as "absent": the next one asks again.
    if (!read.error.empty()) return read;
    const std::lock_guard lock(relay->mutex);
    // Keeps an entry queued while the read ran: overwriting it would put the older stored value
    // over the newer one. The 0 means no write is pending.
    known.try_emplace(std::string(key), Known{read.value, 0});
    return read;
}

// Kinds are not converted: an integer 12 gives nullopt, not "12".
std::optional<std::string> WriteBehindStore::GetText(std::string_view key) const {
    std::optional<RawValue> value = Look(key).value;
    auto* text = value ? std::get_if<std::string>(&*value) : nullptr;
    if (text == nullptr) return std::nullopt;
    return std::move(*text);
}

std::int32_t WriteBehindStore::GetInteger(std::string_view key, std::int32_t defaultValue) const {
    const std::optional<RawValue> value = Look(key).value;
    const auto* integer = value ? std::get_if<std::int64_t>(&*value) : nullptr;
    // As the stores underneath: a wider integer reads as absent rather than wrapped.
    if (integer == nullptr || *integer < std::numeric_limits<std::int32_t>::min() ||
        *integer > std::numeric_limits<std::int32_t>::max())
        return defaultValue;
    return static_cast<std::int32_t>(*integer);
}

bool WriteBehindStore::HasKey(std::string_view key) const {
    return Look(key).value.has_value();
}

std::optional<RawValue> WriteBehindStore::GetRaw(std::string_view key) const {
    return Look(key).value;
}

StoreRead WriteBehindStore::Read(std::string_view key) const {
    return Look(key);
}

// ---------------------------------------------------------------- writing

bool WriteBehindStore::Queue(Kind kind, std::string_view key, std::optional<RawValue> value,
                             WriteOutcome outcome) {
    {
        const std::lock_guard lock(relay->mutex);
        if (stopping) return false;
        // The value is copied here because known takes the original below; the number later tells
        // Settle which write an entry belongs to.
        Write write{++lastNumber, kind, std::string(key), value, std::move(outcome)};
        if (kind == Kind::DeleteAll) {
            known.clear();
            complete = true;
        } else {
            // For a delete the value is nullopt, which records the key as absent.
            known.insert_or_assign(write.key, Known{std::move(value), write.number});
        }
        queue.push_back(std::move(write));
    }
    work.notify_one();
    // True means queued, not written; a later failure shows up only through the outcome, the log
    // or Drain.
    return true;
}

bool WriteBehindStore::SetText(std::string_view key, std::string_view value) {
    return Queue(Kind::Text, key, RawValue(std::string(value)), {});
}

bool WriteBehindStore::SetInteger(std::string_view key, std::int32_t value) {
    return Queue(Kind::Integer, key, RawValue(std::int64_t{value}), {});
}

bool WriteBehindStore::SetRaw(std::string_view key, const RawValue& value) {
    return Queue(Kind::Raw, key, value, {});
}

bool WriteBehindStore::DeleteKey(std::string_view key) {
    return Queue(Kind::Delete, key, std::nullopt, {});
}

bool WriteBehindStore::DeleteAll() {
    return Queue(Kind::DeleteAll, {}, std::nullopt, {});
}

void WriteBehindStore::SetTextThen(std::string_view key, std::string_view value,
                                   WriteOutcome outcome) {
    // The outcome is passed as a copy so that it can still be called here, at once, when the queue
    // refuses the write.
    if (!Queue(Kind::Text, key, RawValue(std::string(value)), outcome) && outcome) outcome(false);
}

void WriteBehindStore::SetIntegerThen(std::string_view key, std::int32_t value,
                                      WriteOutcome outcome) {
    if (!Queue(Kind::Integer, key, RawValue(std::int64_t{value}), outcome) && outcome)
        outcome(false);
}

// ---------------------------------------------------------------- outcomes

void WriteBehindStore::DeliverOutcomes() {
    std::vector<Finished> delivered;
    {
        const std::lock_guard lock(relay->mutex);
        // Swapped out so the callbacks run without the mutex; they may read or write this store,
        // which locks it again. Results arriving meanwhile wait for the next call.
        delivered.swap(relay->finished);
    }
    for (Finished& finished : delivered) {
        if (finished.isLine) {
            if (relay->target) relay->target(finished.line);
        } else if (finished.outcome) {
            finished.outcome(finished.written);
        }
    }
}

bool WriteBehindStore::Drain() {
    bool allWritten = true;
    {
        std::unique_lock lock(relay->mutex);
        // An empty queue is not enough: the last write is popped before it is made, and writing
        // covers that gap.
        settled.wait(lock, [this] { return queue.empty() && !writing; });
        for (const Finished& finished : relay->finished)
            if (!finished.isLine && !finished.written) allWritten = false;
    }
    DeliverOutcomes();
    return allWritten;
}

// ---------------------------------------------------------------- the writer thread

void WriteBehindStore::WriterLoop() {
    std::unique_lock lock(relay->mutex);
    for (;;) {
        work.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return; // stopping, and every write made
        Write write = std::move(queue.front());
        queue.pop_front();
        writing = true;
        // Callers can go on queueing during the write, and a line the wrapped store logs from this
        // thread can lock the mutex in Line without deadlock.
        lock.unlock();
        const bool written = Make(write);
        lock.lock();
        writing = false;
        // Comes before the outcome is queued, so a callback that reads the key already sees the
        // settled state.
        Settle(write, written);
        // Told even when nobody asked for the outcome: Drain reports failures of every write.
        relay->finished.push_back({std::move(write.outcome), written, false, {}});
        if (queue.empty()) settled.notify_all();
    }
}

bool WriteBehindStore::Make(const Write& write) {
    const std::lock_guard use(innerUse);
    switch (write.kind) {
    case Kind::Text:
        return inner->SetText(write.key, std::get<std::string>(*write.value));
    case Kind::Integer:
        // The cast loses nothing, as this kind is queued only from 32-bit values.
        return inner->SetInteger(write.key,
                                 static_cast<std::int32_t>(std::get<std::int64_t>(*write.value)));
    case Kind::Raw:
        return inner->SetRaw(write.key, *write.value);
    case Kind::Delete:
        return inner->DeleteKey(write.key);
    case Kind::DeleteAll:
        return inner->DeleteAll();
    }
    return false;
}

// Needs the relay's mutex held. Only an entry still carrying this write's number is touched: if
// "a" is set by write 5 and again by write 6, settling 5 finds 6 pending and leaves the newer
// value alone.
void WriteBehindStore::Settle(const Write& write, bool written) {
    if (written) {
        const auto found = known.find(write.key);
        if (found != known.end() && found->second.pending == write.number)
            found->second.pending = 0; // on disk now
        return;
    }
    // Failed: the keys it touched hold what they held before, which the next read asks the
    // wrapped store for. Keys written since keep their values (their own writes come after).
    complete = false;
    // Queue already cleared known for this write, so there is no entry of its own to forget.
    if (write.kind == Kind::DeleteAll) return;
    const auto found = known.find(write.key);
    if (found != known.end() && found->second.pending == write.number) known.erase(found);
}

} // namespace engine
