-- Schema version 2: throttling counters by address (and by address and
-- name) instead of failures counted per name alone, which let anyone lock
-- an account out.

DROP TABLE login_failures;

CREATE TABLE rate_limits (
  key_hash TEXT PRIMARY KEY,
  hits BIGINT NOT NULL,
  window_start BIGINT NOT NULL,
  last_hit BIGINT NOT NULL
);
CREATE INDEX rate_limits_last ON rate_limits(last_hit);

-- Who holds an upload's claim (host and process), so that the claim of a
-- worker that was killed while storing can be taken over at once.
ALTER TABLE uploads ADD COLUMN claimed_by TEXT;
