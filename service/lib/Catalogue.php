<?php
// The library as the service lists it: the category trees, the tracks of a
// category (and of the categories below it), and the templates, paged.

declare(strict_types=1);

namespace Vantorel\Service;

final class Catalogue
{
    public const MAX_PAGE = 1000;

    public function __construct(private Database $db, private string $baseUrl)
    {
    }

    public static function trackArchive(int $id): string
    {
        return "library/music/$id.zip";
    }

    public static function trackPreview(int $id): string
    {
        return "library/previews/$id.mp3";
    }

    public static function templateArchive(int $id): string
    {
        return "library/templates/template-$id.zip";
    }

    /** "music": the whole tree; "video": the top-level names only. */
    public function categories(string $contentType): array
    {
        $kind = strtolower(trim($contentType));
        if (!in_array($kind, ['music', 'video'], true)) {
            throw new ClientFault("Unknown content type \"$contentType\" - use \"music\" or \"video\"");
        }
        $rows = $this->db->all('SELECT id, parent_id, name FROM categories WHERE kind = ? ORDER BY position, id', [$kind]);
        $children = [];
        foreach ($rows as $row) {
            $children[(int)($row['parent_id'] ?? 0)][] = $row;
        }
        $build = function (int $parent) use (&$build, $children, $kind): array {
            $nodes = [];
            foreach ($children[$parent] ?? [] as $row) {
                $nodes[] = [
                    'name' => $row['name'], 'catid' => (int)$row['id'],
                    'subCategories' => $kind === 'music' ? $build((int)$row['id']) : [],
                ];
            }
            return $nodes;
        };
        return $build(0);
    }

    /** One page of the tracks in CATEGORY and below it; 0 lists every track. */
    public function music(int $category, int $start, int $max): array
    {
        [$start, $max] = self::page($start, $max);
        if ($category === 0) {
            $where = '1 = 1';
            $params = [];
            $with = '';
        } else {
            if ($this->db->value("SELECT id FROM categories WHERE id = ? AND kind = 'music'", [$category]) === null) {
                throw new ClientFault("No music category $category");
            }
            $with = "WITH RECURSIVE tree(id) AS (SELECT id FROM categories WHERE id = ?
                UNION ALL SELECT c.id FROM categories c JOIN tree ON c.parent_id = tree.id) ";
            $where = 't.id IN (SELECT tc.track_id FROM track_categories tc JOIN tree ON tc.category_id = tree.id)';
            $params = [$category];
        }
        $total = (int)$this->db->value("{$with}SELECT COUNT(*) FROM tracks t WHERE $where", $params);
        $rows = $max === 0 ? [] : $this->db->all(
            "{$with}SELECT t.* FROM tracks t WHERE $where ORDER BY t.id LIMIT ? OFFSET ?", [...$params, $max, $start]);
        $categories = $this->categoriesOf('track_categories', 'track_id', array_column($rows, 'id'));
        $results = [];
        foreach ($rows as $row) {
            $id = (int)$row['id'];
            $results[] = [
                'id' => $id, 'url' => $this->url(self::trackArchive($id)),
                'previewUrl' => $this->url(self::trackPreview($id)), 'dateAdded' => (int)$row['date_added'],
                'artist' => $row['artist'], 'songname' => $row['songname'], 'songlength' => $row['songlength'],
                'tags' => $row['tags'], 'description' => $row['description'], 'provider' => $row['provider'],
                'categories' => $categories[$id] ?? [],
            ];
        }
        return self::pageResult($total, $start, $results);
    }

    public function templates(int $start, int $max): array
    {
        [$start, $max] = self::page($start, $max);
        $total = (int)$this->db->value('SELECT COUNT(*) FROM templates');
        $rows = $max === 0 ? [] : $this->db->all(
            'SELECT p.*, t.artist, t.songname, t.songlength FROM templates p JOIN tracks t ON t.id = p.music_id
             ORDER BY p.id LIMIT ? OFFSET ?', [$max, $start]);
        $categories = $this->categoriesOf('track_categories', 'track_id', array_column($rows, 'music_id'));
        $results = [];
        foreach ($rows as $row) {
            $id = (int)$row['id'];
            $results[] = [
                'id' => $id, 'musicid' => (int)$row['music_id'], 'url' => $this->url(self::templateArchive($id)),
                'previewUrl' => '', 'thumbnailUrl' => '', 'dateAdded' => (int)$row['date_added'],
                'artist' => $row['artist'], 'songname' => $row['songname'], 'songlength' => $row['songlength'],
                'tags' => $row['tags'], 'description' => $row['description'], 'provider' => $row['provider'],
                'categories' => $categories[(int)$row['music_id']] ?? [],
            ];
        }
        return self::pageResult($total, $start, $results);
    }

    private static function page(int $start, int $max): array
    {
        if ($start < 0) {
            throw new ClientFault('startIndex must not be negative');
        }
        if ($max < 0) {
            throw new ClientFault('maxResults must not be negative');
        }
        return [$start, min($max, self::MAX_PAGE)];
    }

    private static function pageResult(int $total, int $start, array $results): array
    {
        $count = count($results);
        return [
            'totalResults' => $total, 'startIndex' => $start,
            'endIndex' => $count > 0 ? $start + $count - 1 : $start - 1,
            'hasLastResult' => $start + $count >= $total, 'results' => $results,
        ];
    }

    /** Category ids of each of IDS in the link table TABLE. */
    private function categoriesOf(string $table, string $column, array $ids): array
    {
        if ($ids === []) {
            return [];
        }
        $ids = array_map('intval', $ids);
        $marks = implode(', ', array_fill(0, count($ids), '?'));
        $map = [];
        foreach ($this->db->all("SELECT $column AS owner, category_id FROM $table WHERE $column IN ($marks) ORDER BY category_id", $ids) as $row) {
            $map[(int)$row['owner']][] = (int)$row['category_id'];
        }
        return $map;
    }

    public function url(string $relative): string
    {
        return $this->baseUrl . '/' . $relative;
    }
}
