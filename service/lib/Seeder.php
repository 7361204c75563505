<?php
// The small library a fresh install starts with: the sample project's track
// with its beat map and lyrics, two tracks made here with FFmpeg (each with a
// beat map at its tempo), categories for music and videos, and the sample
// project as a template.

declare(strict_types=1);

namespace Vantorel\Service;

final class Seeder
{
    private const MUSIC = ['Electronic' => ['Ambient', 'Dance'], 'Samples' => []];
    private const VIDEO = ['Family', 'Friends', 'Holidays', 'Humor', 'Music', 'Pets', 'Sports', 'Travel', 'Other'];
    /** Generated tracks: title, category, beats per minute, seconds, tone in Hz. */
    private const GENERATED = [
        ['Slow Tide', 'Ambient', 90, 24, 220],
        ['Quick Step', 'Dance', 140, 20, 440],
    ];

    public function __construct(private Database $db, private Library $library, private string $sampleDir)
    {
    }

    /** Seeds an empty library; returns false when it already holds tracks. */
    public function seed(callable $say): bool
    {
        if ((int)$this->db->value('SELECT COUNT(*) FROM tracks') > 0) {
            return false;
        }
        $ids = [];
        if ((int)$this->db->value('SELECT COUNT(*) FROM categories') === 0) {
            foreach (self::MUSIC as $name => $children) {
                $ids[$name] = $this->library->addCategory('music', $name);
                foreach ($children as $child) {
                    $ids[$child] = $this->library->addCategory('music', $child, $ids[$name]);
                }
            }
            foreach (self::VIDEO as $name) {
                $this->library->addCategory('video', $name);
            }
        } else {
            foreach ($this->db->all("SELECT id, name FROM categories WHERE kind = 'music'") as $row) {
                $ids[$row['name']] = (int)$row['id'];
            }
        }
        $categoriesOf = fn(string ...$names) => array_values(array_filter(array_map(fn($n) => $ids[$n] ?? null, $names)));

        $sample = $this->library->addTrack([
            'mp3' => "{$this->sampleDir}/pulse.mp3", 'map' => "{$this->sampleDir}/pulse.czm",
            'lyrics' => "{$this->sampleDir}/pulse.kml", 'artist' => 'Vantorel', 'songname' => 'Pulse',
            'description' => 'The sample track: 120 beats per minute with karaoke lyrics',
            'tags' => 'sample pulse', 'provider' => 'Vantorel', 'categories' => $categoriesOf('Samples', 'Dance'),
        ]);
        $say("track $sample: Pulse");

        $work = sys_get_temp_dir() . '/vnconnect-seed-' . bin2hex(random_bytes(4));
        mkdir($work, 0700);
        try {
            foreach (self::GENERATED as [$title, $category, $bpm, $seconds, $tone]) {
                $mp3 = "$work/" . strtolower(str_replace(' ', '-', $title)) . '.mp3';
                if (!$this->generate($mp3, $bpm, $seconds, $tone)) {
                    $say("skipped \"$title\": ffmpeg could not make it");
                    continue;
                }
                $map = substr($mp3, 0, -4) . '.czm';
                file_put_contents($map, self::beatMap($bpm, $seconds));
                $id = $this->library->addTrack([
                    'mp3' => $mp3, 'map' => $map, 'artist' => 'Vantorel', 'songname' => $title,
                    'length' => Library::formatLength($seconds),
                    'description' => "A generated track at $bpm beats per minute", 'tags' => 'generated',
                    'provider' => 'Vantorel', 'categories' => $categoriesOf($category),
                ]);
                $say("track $id: $title");
            }
        } finally {
            array_map('unlink', glob("$work/*"));
            rmdir($work);
        }

        $template = $this->library->addTemplate("{$this->sampleDir}/sample.cpf", $sample, [
            'description' => 'Ten photos on the sample track, with every effect and transition',
            'tags' => 'sample', 'provider' => 'Vantorel',
        ]);
        $say("template $template: Pulse");
        return true;
    }

    /** A pulsing tone with a click on every beat, as MP3. */
    private function generate(string $mp3, int $bpm, int $seconds, int $tone): bool
    {
        $beat = 60 / $bpm;
        $expression = sprintf('0.4*sin(2*PI*%d*t)*exp(-6*mod(t\\,%.6F))+0.3*sin(2*PI*%d*t)*exp(-30*mod(t\\,%.6F))',
            $tone, $beat, $tone * 3, $beat);
        [$status] = Library::run(['ffmpeg', '-nostdin', '-v', 'error', '-y', '-f', 'lavfi', '-i',
            "aevalsrc=$expression:s=44100:d=$seconds", '-ac', '2', '-c:a', 'libmp3lame', '-b:a', '128k', $mp3]);
        return $status === 0 && is_file($mp3);
    }

    /** A beat map with a marker on every beat and a photo position on every eighth. */
    public static function beatMap(int $bpm, int $seconds): string
    {
        $xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<CadenzMap>\r\n";
        $count = (int)floor($seconds * $bpm / 60);
        for ($i = 0; $i < $count; $i++) {
            $time = (int)round($i * 60000 / $bpm);
            $xml .= $i % 8 === 0 ? "\t<Marker type=\"1\">$time</Marker>\r\n" : "\t<Marker>$time</Marker>\r\n";
        }
        return $xml . "</CadenzMap>\r\n";
    }
}
