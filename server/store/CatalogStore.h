// SPDX-FileCopyrightText: 2027 Lumora developers
// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Result.h"
#include "server/store/OriginalRecord.h"
#include "server/store/PictureRecord.h"
#include "server/store/PictureSet.h"
#include "server/store/StoreError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::server {

// A set's whole content and its version, read together so that a catalog made from it carries
// the version it shows.
struct SetSnapshot {
    SetVersion version;
    std::vector<PictureRecord> pictures; // ascending identifier
    // Where the snapshot stands in the set's change record, in the store's own words: what a
    // catalog made from it can later be asked the changes since (keep_mark). Empty: nowhere.
    std::string mark;
};

// One like change of a batch (see CatalogStore::change_likes_together).
struct LikeChange {
    PictureSet set;
    std::int32_t id = 0;
    int delta = 0;
};

// What a batch of like changes did: one outcome per change, in order, and for every set it
// changed the version before and after the batch, when the store can tell them (read in the
// batch's own transaction); a catalog cache that holds exactly `before` may apply the changes
// itself instead of reading the set again.
struct LikeBatch {
    struct SetMove {
        std::int64_t set_key = 0;
        SetVersion before;
        SetVersion after;
        // The store's mark of the set as it was at `before` (see keep_mark), or empty: what a
        // catalog patched from `before` can be asked the changes since.
        std::string before_mark;
    };
    std::vector<Result<std::optional<std::int32_t>, StoreError>> likes;
    std::vector<SetMove> sets;
};

// Where the collections live. Every value from a client reaches the store only as a bound
// parameter; a table name from a request is looked up with find_set and never becomes SQL.
// All members are safe to call from several threads at once.
class CatalogStore {
public:
    virtual ~CatalogStore() = default;

    // The set whose table name is exactly `table_name` (case-sensitive), or none.
    virtual Result<std::optional<PictureSet>, StoreError> find_set(std::string_view table_name) = 0;

    // Adds `delta` to a like count in one atomic step, never below 0 nor above the int32 range.
    // The new count, or none for an unknown picture (then nothing changes).
    virtual Result<std::optional<std::int32_t>, StoreError> change_likes(PictureSet const& set, std::int32_t id,
                                                                         int delta)
        = 0;

    // Several like changes at once, each as change_likes would make it, in one transaction where
    // the store has them, so that a burst of likes costs one commit. Every change whose outcome
    // is a count has been committed when this returns; none is applied without its outcome saying
    // so. Added beside the single call: the default makes them one by one and names no versions,
    // so a store that does not override it keeps working unchanged.
    virtual LikeBatch change_likes_together(std::vector<LikeChange> const& changes)
    {
        LikeBatch batch;
        for (auto const& change : changes) {
            batch.likes.push_back(change_likes(change.set, change.id, change.delta));
        }
        return batch;
    }

    // True where other processes serve the same data (several servers on one database): a cached
    // catalog is then compared with the store before every answer, never trusted for a while.
    virtual bool changed_by_other_processes() const { return false; }

    // How the store's pool of database connections is used, where it has one (for the metrics).
    struct PoolUse {
        std::size_t in_use = 0;
        std::size_t idle = 0;
        std::size_t size = 0;
    };
    virtual std::optional<PoolUse> pool_use() const { return std::nullopt; }

    virtual Result<std::optional<PictureRecord>, StoreError> picture(PictureSet const& set, std::int32_t id) = 0;

    // Identifiers by like count, highest first, ties by the higher identifier; `limit` none for all.
    virtual Result<std::vector<std::int32_t>, StoreError> popular(PictureSet const& set,
                                                                  std::optional<std::int64_t> limit)
        = 0;

    // Stores a keyword in slot 0, 1 or 2; false for an unknown picture (then nothing changes).
    virtual Result<bool, StoreError> set_keyword(PictureSet const& set, std::int32_t id, int slot,
                                                 std::string_view keyword)
        = 0;

    virtual Result<SetVersion, StoreError> version(PictureSet const& set) = 0;
    virtual Result<SetSnapshot, StoreError> snapshot(PictureSet const& set) = 0;

    // The change record. keep_mark notes that the catalog with entity tag `tag` holds the set as
    // the snapshot with `mark` had it, or later (a catalog patched since may keep its older mark:
    // what changed since then covers what it holds). The first mark kept for a tag stays, so every
    // process answers the same for it. changed_since names the pictures written (changed or
    // added) since the mark kept for `tag`, ascending; none when the store cannot tell: an unknown
    // tag, a mark pruned or from another database. Stores without a record keep and know nothing.
    virtual Result<Ok, StoreError> keep_mark(PictureSet const& set, std::string_view tag, std::string_view mark)
    {
        (void)set, (void)tag, (void)mark;
        return Ok {};
    }
    virtual Result<std::optional<std::vector<std::int32_t>>, StoreError> changed_since(PictureSet const& set,
                                                                                       std::string_view tag)
    {
        (void)set, (void)tag;
        return std::optional<std::vector<std::int32_t>> {};
    }

    // Maintenance: used by the sample generator and the importer.
    virtual Result<PictureSet, StoreError> ensure_set(std::string_view collection, SetKind kind) = 0;
    // Adds the pictures whose identifiers are new, in one transaction; existing ones are kept as they
    // are. Returns how many were added.
    virtual Result<std::size_t, StoreError> add_pictures(PictureSet const& set,
                                                         std::vector<PictureRecord> const& pictures)
        = 0;
    // The highest identifier of the set, 0 when it is empty.
    virtual Result<std::int32_t, StoreError> highest_id(PictureSet const& set) = 0;

    // The original of an identifier of a collection (shared by both its sets), or none.
    virtual Result<std::optional<OriginalRecord>, StoreError> original(std::string_view collection, std::int32_t id)
        = 0;
    // Records an original; false when the identifier has one already, which is then kept as it is.
    virtual Result<bool, StoreError> add_original(std::string_view collection, OriginalRecord const& original) = 0;

protected:
    // What ensure_set returns once the set's name was looked up after making it: the set, when the
    // name stands for this collection and kind; a failure when it is taken by a set of another
    // collection (a word ending in "full" or "wide").
    static Result<PictureSet, StoreError> set_of_this_collection(Result<std::optional<PictureSet>, StoreError> found,
                                                                 std::string_view collection, SetKind kind)
    {
        if (!found) {
            return found.error();
        }
        if (!*found || found->value().collection != collection || found->value().kind != kind) {
            return StoreError::Failed;
        }
        return found->value();
    }
};

}
