#pragma once
// The asynchronous request queue behind the output pin's IAsyncReader.
//
// Requests go on a work list; one worker thread, started by the first
// request, completes them in order and moves them to a done list, from which
// WaitForNext hands them back. A flush moves every waiting request straight
// to the done list (still carrying VFW_E_TIMEOUT), waits for the ones being
// read, and refuses new requests until EndFlush.
//
// One lock (the list lock) guards both lists, the flushing flag, the count
// of requests being processed and the waiting-for-all-done flag. The "events"
// of a classic implementation are flags under that lock with condition
// variables to wait on them.
#include "AsyncRequest.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class TBCAsyncIo {
public:
  explicit TBCAsyncIo(TBCAsyncStream *rStream);
  ~TBCAsyncIo();
  TBCAsyncIo(const TBCAsyncIo &) = delete;
  TBCAsyncIo &operator=(const TBCAsyncIo &) = delete;

  // Called with a request's sample when the stream reports a discontinuity.
  void SetDiscontinuityHandler(TBCAsyncRequest::tDiscontinuityF rHandler);

  // Queues a read. VFW_E_BADALIGN when rAligned and position, length or
  // buffer break the stream's alignment; VFW_E_WRONG_STATE while flushing;
  // E_INVALIDARG for a negative length (here and in the synchronous reads).
  HRESULT Request(std::int64_t rPosition, std::int32_t rLength, bool rAligned,
                  std::uint8_t *rBuffer, void *rSample, std::uintptr_t rContext);

  // Waits up to rTimeoutMs for a finished request and returns its result,
  // sample, context and actual length. VFW_E_TIMEOUT when none finished in
  // time; VFW_E_WRONG_STATE when woken by a flush with nothing to return.
  HRESULT WaitForNext(std::uint32_t rTimeoutMs, void **rSample, std::uintptr_t *rContext,
                      std::int32_t *rActual);

  // Reads at once on the calling thread.
  HRESULT SyncReadAligned(std::int64_t rPosition, std::int32_t rLength, std::uint8_t *rBuffer,
                          std::int32_t *rActual, void *rSample);
  HRESULT SyncRead(std::int64_t rPosition, std::int32_t rLength, std::uint8_t *rBuffer);

  HRESULT Length(std::int64_t *rTotal, std::int64_t *rAvailable);
  std::int32_t Alignment() { return fStream->RequiredAlignment(); }
  bool IsAligned(std::int64_t rValue) const;
  bool IsAligned(const void *rPointer) const;

  HRESULT BeginFlush();
  HRESULT EndFlush();
  bool IsFlushing();

private:
  using tRequestP = std::unique_ptr<TBCAsyncRequest>;

  HRESULT PutWorkItem(tRequestP rRequest);
  void InitiateThread();
  void ThreadProc();
  void ProcessRequests(std::unique_lock<std::mutex> &rLock);
  HRESULT Finish(TBCAsyncRequest &rRequest);

  TBCAsyncStream *fStream;
  TBCAsyncRequest::tDiscontinuityF fOnDiscontinuity;

  std::mutex fListLock;
  bool fFlushing = false;
  std::deque<tRequestP> fWorkList;
  std::deque<tRequestP> fDoneList;
  bool fDoneAvailable = false; // manual-reset "done" event
  bool fStop = false;          // manual-reset "stop" event
  std::condition_variable fWorkChanged;
  std::condition_variable fDoneChanged;
  std::condition_variable fAllDoneChanged;
  int fItemsOut = 0;
  bool fWaitingForAllDone = false;
  std::thread fThread;
};
