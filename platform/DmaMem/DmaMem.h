// Named DMA memory that outlives the process.
//
// The agent keeps its warm-restart shadows (MAC table header, L2MC images, command-ring tables, egress
// masks) in named blocks of DMA memory: `dmamem_alloc_func(name, bytes, owner)` allocates a block, or finds
// the block of that name again, and returns its bus address (the address the chip uses); `dmamem_map(name,
// 1, 0, 0)` returns its address in this process. A later process that asks for the same name and size gets
// the same bytes at the same bus address, so a restarted agent finds what the previous one left.
//
// Here the blocks live in POSIX shared memory. Each namespace has one registry object (fixed-width records,
// the same layout for 32- and 64-bit processes) that maps a name to its block, its size, its owner and its
// bus address, and one shared-memory object per block. Bus addresses are fake: handed out upwards from
// 0x10000000, 4096-aligned, one guard page between blocks, always below 2^32, stable per name for as long as
// the namespace exists. `DmaMem::busToPtr` turns a bus address (also one inside a block) back into process
// memory: the simulated chip reads and writes DMA through it.
//
// The namespace is taken from the environment variable "KELDA_DMAMEM_NAMESPACE" (default "default") and can
// be set per process with `DmaMem::namespaceIs`; test programs give each process its own and drop it at
// exit, so parallel tests never see each other's memory. Instead of shared memory, the objects can be files
// of the same names ("kdma.<namespace>.reg", "kdma.<namespace>.<id>") in a folder: the environment variable
// "KELDA_DMAMEM_DIR" or `DmaMem::directoryIs` chooses it (a host run keeps its DMA memory in its run folder).
//
// Processes share a namespace safely: every look at the registry and every change of it (find, allocate,
// replace, drop) holds an exclusive lock on the registry object (flock), so concurrent allocations keep
// every record and never hand out a bus address or an object twice. A registry that contradicts itself
// (a record whose id is not below the next id, two records sharing an id, a name or bus addresses, a
// range beyond what was handed out, an unterminated name) or that has an unknown magic word or version is
// damaged: the namespace starts cold, with the log message "DMAMEM_REGISTRY_DAMAGED" (every block object
// removed, every record cleared, ids and bus addresses going on past the old ones), so no name ever
// reaches another block's bytes. An object a record names is never removed to make room for a new block.
//
// A block whose memory went or was cut short since it was made (its record still sound) is made again,
// zero-filled, at its recorded size and bus address, with the log message "DMAMEM_BLOCK_DAMAGED": its owner
// finds a block that holds nothing, as on a first start, rather than none. A registry object cut short is
// damaged like one that contradicts itself.
//
// Invariants: a block's bytes are zero when it is first made; a block is resident from the time a process
// maps it (its pages are made present and writable then, not on first use); a name has at most one block per
// namespace; asking for a known name with another size replaces the block by a new, zero-filled one (the old
// contents belong to a layout that no longer applies); mappings stay valid until the namespace is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Allocates, or finds again, the named block of `bytes` bytes; returns its bus address, 0 on failure (no
// name, no bytes, no room below 2^32, or the operating system refused).
std::uint32_t dmamem_alloc_func(char const* name, std::uint32_t bytes, char const* owner);

// The process address of the named block, mapping it when needed; null when the namespace holds no block of
// that name. The three trailing arguments are taken as the host passes them (1, 0, 0): the whole block is
// mapped for reading and writing.
void* dmamem_map(char const* name, int shared, int offset, int flags);

namespace DmaMem {

// The namespace of this process.
std::string const& currentNamespace();
// The folder whose files hold the blocks; empty: POSIX shared memory. Changing it is like changing the
// namespace: blocks made before stay mapped, lookups go to the new place.
std::string const& directory();
void directoryIs(std::string const& dir);
// Switches this process to another namespace (letters, digits, '.', '_' and '-', at most 64 characters);
// false for a name that is not allowed. Blocks of the previous namespace stay mapped.
bool namespaceIs(std::string const& name);
// Claims the current namespace (in the current folder) for this process alone: an exclusive lock that the
// system releases when the process ends, however it ends. False when another process holds it, with the
// reason in `why` (the namespace, the folder, the holder's process id). Claiming one already held by this
// process succeeds. Two processes that both change one namespace's blocks (a MAC table shadow, a trace file
// beside them) would corrupt each other's state, so a process that keeps warm-restart state claims its
// namespace before it allocates anything.
bool claimNamespace(std::string* why);
// Whether this process holds the claim of the current namespace.
bool namespaceClaimed();
// Gives up this process's claim of the current namespace (nothing when it holds none).
void releaseNamespace();
// Removes every block of a namespace and its registry from the system and unmaps them in this process.
// Memory of the namespace that another process still maps stays valid for that process.
void dropNamespace(std::string const& name);

// The process address of `length` bytes at bus address `busAddr` of the current namespace, or null when
// those bytes are not wholly inside one block.
void* busToPtr(std::uint32_t busAddr, std::uint32_t length);

// What the registry knows of a named block of the current namespace.
struct BlockInfo {
  std::uint32_t busAddr = 0;
  std::uint32_t bytes = 0;
  std::string owner;
};
bool blockInfo(char const* name, BlockInfo* info);
// The names of every block of the current namespace, in the order they were made.
std::vector<std::string> blockNames();

}  // namespace DmaMem
