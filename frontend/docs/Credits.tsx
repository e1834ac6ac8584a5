// The product head and the credits, as the help page's about chapter and the quick help panel draw them.
import FavoriteIcon from '@mui/icons-material/Favorite';
import GroupsIcon from '@mui/icons-material/GroupsOutlined';
import { Avatar, Box, Link, Typography, type SxProps, type Theme } from '@mui/material';
import type { ReactNode } from 'react';
import { contributors, projectLead, relatedRepositories, userGroup, type Repository } from './creditData';

export const PRODUCT_NAME = '岚枢 VexOrinIDE';
export const PRODUCT_LINE = 'v1.2.0-alpha · 为中文编程而生';

export function CreditAvatar({ name, size }: { name: string; size: number }) {
  return (
    <Avatar aria-hidden sx={{ width: size, height: size, fontSize: size * 0.45, bgcolor: 'primary.main' }}>
      {Array.from(name)[0]}
    </Avatar>
  );
}

// Opened by the host's link routing: a new-window link goes to the system's browser, never into the page.
export function ExternalLink({ url, children, fontSize }: { url: string; children: ReactNode; fontSize?: string }) {
  return (
    <Link href={url} target="_blank" rel="noopener noreferrer" underline="hover" sx={{ fontSize }}>
      {children}
    </Link>
  );
}

function RepositoryName({ repo, fontSize }: { repo: Repository; fontSize: string }) {
  return repo.url ? (
    <ExternalLink url={repo.url} fontSize={fontSize}>
      {repo.name}
    </ExternalLink>
  ) : (
    <Typography component="span" sx={{ fontSize, color: 'text.primary' }}>
      {repo.name}
    </Typography>
  );
}

function Contributors({ avatar, gap, textSx }: { avatar: number; gap: string; textSx: SxProps<Theme> }) {
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', flexWrap: 'wrap', gap }}>
      {contributors.map((name) => (
        <Box key={name} sx={{ display: 'flex', alignItems: 'center', gap: '4px' }}>
          <CreditAvatar name={name} size={avatar} />
          <Typography sx={textSx}>{name}</Typography>
        </Box>
      ))}
    </Box>
  );
}

export function ProductHead() {
  return (
    <Box sx={{ display: 'flex', alignItems: 'center', gap: '12px', mb: '8px' }}>
      <Box component="img" src="/RJ.png" alt="VexOrinIDE" sx={{ width: 56, height: 56, objectFit: 'contain' }} />
      <Box>
        <Typography variant="h5" sx={{ fontWeight: 700, color: 'primary.main' }}>
          {PRODUCT_NAME}
        </Typography>
        <Typography variant="body2" sx={{ color: 'text.secondary' }}>
          {PRODUCT_LINE}
        </Typography>
      </Box>
    </Box>
  );
}

const heading = (text: string) => (
  <Typography variant="subtitle1" sx={{ fontWeight: 600, mt: '12px', mb: '6px' }}>
    {text}
  </Typography>
);
const row = { display: 'flex', alignItems: 'center', gap: '8px', flexWrap: 'wrap' } as const;
const body = { fontSize: '0.875rem', color: 'text.secondary' } as const;

// The help page's credits, under their four headings.
export function DocCredits() {
  return (
    <Box data-testid="doc-credits">
      {heading('项目负责人')}
      <Box sx={row}>
        <CreditAvatar name={projectLead.name} size={36} />
        <Typography sx={{ fontWeight: 600 }}>{projectLead.name}</Typography>
        {projectLead.links.map((l) => (
          <ExternalLink key={l.url} url={l.url} fontSize="0.875rem">
            {l.label}
          </ExternalLink>
        ))}
      </Box>
      {heading('相关仓库')}
      {relatedRepositories.map((repo) => (
        <Box key={repo.name} sx={{ ...row, mb: '4px' }}>
          <RepositoryName repo={repo} fontSize="0.875rem" />
          <Typography sx={body}>{repo.description}</Typography>
        </Box>
      ))}
      {heading('感谢')}
      <Typography sx={{ ...body, mb: '6px' }}>感谢群友：</Typography>
      <Contributors avatar={24} gap="8px" textSx={body} />
      {heading(userGroup.name)}
      <Box sx={row}>
        <CreditAvatar name={userGroup.name} size={36} />
        <Box>
          <Typography sx={{ fontSize: '0.875rem' }}>{userGroup.number}</Typography>
          <Typography sx={body}>欢迎加入交流讨论</Typography>
        </Box>
      </Box>
    </Box>
  );
}

const caption = (icon: ReactNode, text: string) => (
  <Typography
    variant="caption"
    sx={{ display: 'flex', alignItems: 'center', fontWeight: 600, color: 'text.secondary', mt: '6px', mb: '2px' }}
  >
    {icon}
    {text}
  </Typography>
);
const small = { fontSize: '0.7rem', color: 'text.secondary' } as const;

// The quick help panel's compact credits.
export function QuickHelpCredits() {
  return (
    <Box sx={{ px: '10px', pb: '6px' }} data-testid="quick-help-credits">
      {caption(null, '项目负责人')}
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '6px' }}>
        <CreditAvatar name={projectLead.name} size={24} />
        <Box>
          <Typography sx={{ fontSize: '0.75rem', fontWeight: 500 }}>{projectLead.name}</Typography>
          <Box sx={{ display: 'flex', gap: '6px' }}>
            {projectLead.links.map((l) => (
              <ExternalLink key={l.url} url={l.url} fontSize="0.7rem">
                {l.label}
              </ExternalLink>
            ))}
          </Box>
        </Box>
      </Box>
      {caption(null, '相关仓库')}
      {relatedRepositories.map((repo) => (
        <Box key={repo.name} sx={{ display: 'flex', gap: '6px', alignItems: 'baseline' }}>
          <RepositoryName repo={repo} fontSize="0.7rem" />
          <Typography sx={small}>{repo.description}</Typography>
        </Box>
      ))}
      {caption(<FavoriteIcon sx={{ fontSize: 12, color: 'error.main' }} />, ' 感谢')}
      <Contributors avatar={18} gap="6px" textSx={small} />
      {caption(<GroupsIcon sx={{ fontSize: 14 }} />, ' 交流群')}
      <Box sx={{ display: 'flex', alignItems: 'center', gap: '6px' }}>
        <CreditAvatar name={userGroup.name} size={24} />
        <Box>
          <Typography sx={{ fontSize: '0.7rem' }}>{userGroup.number}</Typography>
          <Typography sx={small}>欢迎加入交流</Typography>
        </Box>
      </Box>
    </Box>
  );
}
