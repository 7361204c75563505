/*
 * Runs reads of a TBCAsyncStream either on one worker thread or directly on the caller's thread.
 * Request queues a read on the work list, the worker completes it outside the lock and moves it to
 * the done list, and WaitForNext hands it back with its sample and context. SyncRead and
 * SyncReadAligned use neither list. fListLock guards both lists and the flush and stop flags.
 * Between BeginFlush and EndFlush new requests are refused, while finished or unread ones can
 * still be collected.
 */
#include "AsyncIo.h"

#include <chrono>
#include <new>
#include <system_error>

namespace {
// The time-out with which WaitForNext waits without a deadline.
constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
}

TBCAsyncIo::TBCAsyncIo(TBCAsyncStream *rStream) : fStream(rStream) {}

TBCAsyncIo::~TBCAsyncIo() {
  // Empties the work list and waits for a read in progress, so the worker is idle when it is told
  // to stop.
  BeginFlush();
  {
    std::lock_guard lock(fListLock);
    fStop = true;
  }
  fWorkChanged.notify_all();
  // Joined without fListLock, which the worker needs to wake up and see fStop.
  if (fThread.joinable())
    fThread.join();
  std::lock_guard lock(fListLock);
  fDoneList.clear();
}

// Finish uses the handler without taking the lock, so set it before the first read.
void TBCAsyncIo::SetDiscontinuityHandler(TBCAsyncRequest::tDiscontinuityF rHandler) {
  fOnDiscontinuity = std::move(rHandler);
}

bool TBCAsyncIo::IsAligned(std::int64_t rValue) const {
  const std::int32_t align = fStream->RequiredAlignment();
  return align <= 1 || rValue % align == 0;
}

bool TBCAsyncIo::IsAligned(const void *rPointer) const {
  const std::int32_t align = fStream->RequiredAlignment();
  return align <= 1 || reinterpret_cast<std::uintptr_t>(rPointer) % align == 0;
}

HRESULT TBCAsyncIo::Request(std::int64_t rPosition, std::int32_t rLength, bool rAligned,
                            std::uint8_t *rBuffer, void *rSample, std::uintptr_t rContext) {
  if (rLength < 0)
    return E_INVALIDARG;
  // With an alignment of 512, position 1024 and length 512 pass, but length 100 is refused.
  if (rAligned && (!IsAligned(rPosition) || !IsAligned(rLength) || !IsAligned(rBuffer)))
    return VFW_E_BADALIGN;
  tRequestP request(new (std::nothrow) TBCAsyncRequest(this, fStream, rPosition, rLength, rAligned,
                                                       rBuffer, rSample, rContext));
  if (!request)
    return E_OUTOFMEMORY;
  return PutWorkItem(std::move(request));
}

HRESULT TBCAsyncIo::PutWorkItem(tRequestP rRequest) {
  std::lock_guard lock(fListLock);
  if (fFlushing)
    return VFW_E_WRONG_STATE; // the request is freed on the way out
  fWorkList.push_back(std::move(rRequest));
  // The worker starts with the first request. It blocks on fListLock until this method returns, so
  // it cannot take the request before the catch below could remove it.
  if (!fThread.joinable()) {
    try {
      fThread = std::thread(&TBCAsyncIo::ThreadProc, this);
    } catch (const std::system_error &e) {
      // Nobody would ever complete it: take it back out.
      fWorkList.pop_back();
      return HResultFromSystemError(e.code().value());
    }
  }
  fWorkChanged.notify_one();
  return S_OK;
}

void TBCAsyncIo::ThreadProc() {
  std::unique_lock lock(fListLock);
  for (;;) {
    fWorkChanged.wait(lock, [this] { return fStop || !fWorkList.empty(); });
    if (fStop)
      return;
    ProcessRequests(lock);
  }
}

void TBCAsyncIo::ProcessRequests(std::unique_lock<std::mutex> &rLock) {
  while (!fWorkList.empty() && !fStop) {
    tRequestP request = std::move(fWorkList.front());
    fWorkList.pop_front();
    // Counted before the lock is released: during the read the request is in neither list, and
    // only fItemsOut tells BeginFlush that it exists.
    ++fItemsOut;
    rLock.unlock();
    Finish(*request);
    rLock.lock();
    fDoneList.push_back(std::move(request));
    fDoneAvailable = true;
    fDoneChanged.notify_all();
    // Lowered after the request joined the done list, so a flush that sees zero finds every
    // started request there.
    if (--fItemsOut == 0 && fWaitingForAllDone)
      fAllDoneChanged.notify_all();
  }
}

HRESULT TBCAsyncIo::Finish(TBCAsyncRequest &rRequest) {
  return rRequest.Complete(fOnDiscontinuity);
}

HRESULT TBCAsyncIo::WaitForNext(std::uint32_t rTimeoutMs, void **rSample, std::uintptr_t *rContext,
                                std::int32_t *rActual) {
  if (rSample)
    *rSample = nullptr;
  if (rContext)
    *rContext = 0;
  if (rActual)
    *rActual = 0;

  // One deadline serves both waits below, so waking up early does not extend the time-out.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(rTimeoutMs);
  // Waits until notified (or the predicate holds); false on time-out.
  auto waitFor = [&](std::unique_lock<std::mutex> &rLock, auto rPredicate) {
    if (rTimeoutMs == kInfinite) {
      fDoneChanged.wait(rLock, rPredicate);
      return true;
    }
    return fDoneChanged.wait_until(rLock, deadline, rPredicate);
  };

  tRequestP request;
  {
    std::unique_lock lock(fListLock);
    for (;;) {
      if (!waitFor(lock, [this] { return fDoneAvailable; }))
        return VFW_E_TIMEOUT;
      if (!fDoneList.empty()) {
        request = std::move(fDoneList.front());
        fDoneList.pop_front();
        // During a flush the event stays set so that every waiter wakes up.
        if (fDoneList.empty() && !(fFlushing && !fWaitingForAllDone))
          fDoneAvailable = false;
        break;
      }
      if (fFlushing && !fWaitingForAllDone)
        return VFW_E_WRONG_STATE;
      // Signalled while a flush still waits for requests being read: wait
      // for that to move on rather than spin on the set event.
      if (!waitFor(lock, [this] {
            return !fDoneList.empty() || !fDoneAvailable || (fFlushing && !fWaitingForAllDone);
          }))
        return VFW_E_TIMEOUT;
    }
  }

  HRESULT hr = request->fResult;
  if (hr == S_FALSE) {
    // A short read is fine only when it stopped at the end of the data.
    hr = request->fStart + request->fLength == fStream->TotalSize() ? S_OK : E_FAIL;
  }
  if (rSample)
    *rSample = request->fSample;
  if (rContext)
    *rContext = request->fContext;
  if (rActual)
    *rActual = request->fLength;
  return hr;
}

// Returns the result of Complete as it is; the S_FALSE of a short read is not translated as in
// WaitForNext.
HRESULT TBCAsyncIo::SyncReadAligned(std::int64_t rPosition, std::int32_t rLength,
                                    std::uint8_t *rBuffer, std::int32_t *rActual, void *rSample) {
  if (rLength < 0)
    return E_INVALIDARG;
  if (!IsAligned(rPosition) || !IsAligned(rLength) || !IsAligned(rBuffer))
    return VFW_E_BADALIGN;
  TBCAsyncRequest request(this, fStream, rPosition, rLength, true, rBuffer, rSample, 0);
  const HRESULT hr = Finish(request);
  if (rActual)
    *rActual = request.fLength;
  return hr;
}

HRESULT TBCAsyncIo::SyncRead(std::int64_t rPosition, std::int32_t rLength, std::uint8_t *rBuffer) {
  if (rLength < 0)
    return E_INVALIDARG;
  const bool aligned = IsAligned(rPosition) && IsAligned(rLength) && IsAligned(rBuffer);
  if (aligned) {
    std::int32_t actual = 0;
    return SyncReadAligned(rPosition, rLength, rBuffer, &actual, nullptr);
  }
  TBCAsyncRequest request(this, fStream, rPosition, rLength, false, rBuffer, nullptr, 0);
  return Finish(request);
}

HRESULT TBCAsyncIo::Length(std::int64_t *rTotal, std::int64_t *rAvailable) {
  std::int64_t available = 0;
  const std::int64_t total = fStream->QuerySize(&available);
  if (rTotal)
    *rTotal = total;
  if (rAvailable)
    *rAvailable = available;
  return S_OK;
}

// Returns once no request is queued or being read. Refusal of new requests lasts until EndFlush.
HRESULT TBCAsyncIo::BeginFlush() {
  std::unique_lock lock(fListLock);
  fFlushing = true;
  // Requests nobody started yet go back unread, with their VFW_E_TIMEOUT.
  while (!fWorkList.empty()) {
    fDoneList.push_back(std::move(fWorkList.front()));
    fWorkList.pop_front();
  }
  if (fItemsOut > 0) {
    fWaitingForAllDone = true;
    // The wait releases fListLock, which the worker needs to deliver its request. Meanwhile
    // fWaitingForAllDone keeps WaitForNext from reporting the end of the flush too early.
    fAllDoneChanged.wait(lock, [this] { return fItemsOut == 0; });
    fWaitingForAllDone = false;
  }
  fDoneAvailable = true;
  fDoneChanged.notify_all();
  return S_OK;
}

HRESULT TBCAsyncIo::EndFlush() {
  std::lock_guard lock(fListLock);
  fFlushing = false;
  // Requests not yet collected stay available after the flush; with none left, waiters block
  // again.
  fDoneAvailable = !fDoneList.empty();
  fDoneChanged.notify_all();
  return S_OK;
}

bool TBCAsyncIo::IsFlushing() {
  std::lock_guard lock(fListLock);
  return fFlushing;
}
