-- Schema version 3: the web copies of posted videos (an MP4 and a poster
-- made by the transcoding workers) and the queue of their jobs.

ALTER TABLE videos ADD COLUMN conversion TEXT;
ALTER TABLE videos ADD COLUMN web_name TEXT;
CREATE INDEX videos_public ON videos(status, private_flag, conversion);

CREATE TABLE transcode_jobs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  video_id INTEGER NOT NULL REFERENCES videos(id) ON DELETE CASCADE,
  file_name TEXT NOT NULL,
  state TEXT NOT NULL CHECK (state IN ('queued', 'running', 'done', 'failed')),
  attempts INTEGER NOT NULL DEFAULT 0,
  claimed_by TEXT,
  claimed_until INTEGER,
  last_error TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE INDEX transcode_jobs_state ON transcode_jobs(state, claimed_until, id);
CREATE INDEX transcode_jobs_video ON transcode_jobs(video_id);

-- Videos published before this version are converted too.
INSERT INTO transcode_jobs (video_id, file_name, state, created_at, updated_at)
  SELECT id, file_name, 'queued', updated_at, updated_at FROM videos WHERE status = 'published' AND file_name IS NOT NULL;
UPDATE videos SET conversion = 'converting' WHERE status = 'published' AND file_name IS NOT NULL;
