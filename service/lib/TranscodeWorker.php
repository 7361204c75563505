<?php
// One transcoding worker: takes jobs from the queue, converts each, and
// moves the results into the web folder under new names, so a reader sees
// the old copy or the whole new one, never a part.

declare(strict_types=1);

namespace Vantorel\Service;

final class TranscodeWorker
{
    private TranscodeQueue $queue;
    private Transcoder $transcoder;
    public readonly string $claimant;

    public function __construct(private Database $db, private Config $config, string $temporaryFolder, private $log)
    {
        $this->queue = new TranscodeQueue($db, $config);
        $this->transcoder = new Transcoder($config, $temporaryFolder);
        $this->claimant = gethostname() . ':' . getmypid();
    }

    /** Runs jobs until stopped (or, with ONCE, until the queue is empty); returns the number done. */
    public function run(bool $once): int
    {
        $done = 0;
        $poll = max(0.1, (float)$this->config->int('transcode', 'poll_seconds'));
        while (!Transcoder::$stopping) {
            $job = $this->queue->claim($this->claimant);
            if ($job === null) {
                if ($once) {
                    break;
                }
                for ($waited = 0.0; $waited < $poll && !Transcoder::$stopping; $waited += 0.1) {
                    usleep(100000);
                }
                continue;
            }
            $done += $this->process($job) ? 1 : 0;
        }
        return $done;
    }

    private function process(array $job): bool
    {
        $input = $this->config->path('videos/' . basename($job['file_name']));
        try {
            [$mp4, $jpeg] = $this->transcoder->convert($input);
        } catch (TranscodeError $e) {
            if (Transcoder::$stopping) {
                $this->queue->release($job, $this->claimant);
                ($this->log)("job {$job['id']} given back: the worker is stopping");
                return false;
            }
            $this->queue->fail($job, $this->claimant, $e->getMessage(), $e->permanent);
            ($this->log)("job {$job['id']} failed (attempt {$job['attempts']}): {$e->getMessage()}");
            return false;
        }
        $web = $this->config->path(Transcoder::WEB_FOLDER);
        $name = $this->db->value('SELECT vidid FROM videos WHERE id = ?', [$job['video_id']]) . '-' . bin2hex(random_bytes(4));
        $placed = [];
        try {
            foreach (['mp4' => $mp4, 'jpg' => $jpeg] as $extension => $file) {
                // Across file systems rename() copies: into a hidden name first, then into place.
                $part = "$web/.part-$name.$extension";
                if (!rename($file, $part) || !rename($part, "$web/$name.$extension")) {
                    @unlink($part);
                    throw new \RuntimeException("cannot store $name.$extension in $web");
                }
                $placed[] = "$web/$name.$extension";
            }
            $replaced = null;
            if (!$this->queue->complete($job, $this->claimant, $name, $replaced)) {
                ($this->log)("job {$job['id']} dropped: its claim expired or the video has a newer file");
                $replaced = $name;
            } else {
                ($this->log)("job {$job['id']} done");
            }
            if ($replaced !== null) {
                foreach (['mp4', 'jpg'] as $extension) {
                    @unlink("$web/" . basename($replaced) . ".$extension");
                }
            }
            return $replaced !== $name;
        } catch (\Throwable $e) {
            foreach ([$mp4, $jpeg, ...$placed] as $file) {
                @unlink($file);
            }
            $this->queue->fail($job, $this->claimant, $e->getMessage(), false);
            ($this->log)("job {$job['id']} failed: {$e->getMessage()}");
            return false;
        }
    }
}
